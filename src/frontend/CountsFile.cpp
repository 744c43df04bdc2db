#include "frontend/CountsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
// The standard library's streams, flushed after every text.
class StreamOutput : public CountsOutput {
 public:
  ~StreamOutput() override {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  }
  bool open(const std::string& path) override {
    file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    return file_ != nullptr;
  }
  bool write(std::string_view text) override {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    if (std::fflush(file_) == 0 && written) return true;
    if (errno == 0) errno = EIO;
    return false;
  }

 private:
  std::FILE* file_ = nullptr;
};
}  // namespace

CountsFile::CountsFile(std::unique_ptr<CountsOutput> output)
    : output_(output ? std::move(output) : std::make_unique<StreamOutput>()) {}

CountsFile::~CountsFile() = default;

Result<void> CountsFile::open(const std::string& path) {
  if (path.empty()) return Failure{"--counts needs a file (- for standard output)"};
  path_ = path;
  if (path != "-") {
    // fopen would take a folder on some systems and fail only at the write.
    std::error_code code;
    if (std::filesystem::is_directory(path, code))
      return Failure{"--counts: cannot write " + path + ": " + std::strerror(EISDIR)};
  }
  if (!output_->open(path)) {
    const int code = errno;
    return Failure{"--counts: cannot write " + path + ": " + std::strerror(code)};
  }
  open_ = true;
  if (auto written = write(CountsLog::header()); !written) return Failure{"--counts: " + written.error()};
  return {};
}

Result<void> CountsFile::write(const std::string& text) {
  // A failed file has said so once already.
  if (!open_ || failed_ || text.empty()) return {};
  if (output_->write(text)) return {};
  const int code = errno;
  failed_ = true;
  // The run is ending by a signal: what a reader did not take in time is
  // not a fault of the file.
  if (code == ECANCELED) return {};
  return Failure{"cannot write " + (path_ == "-" ? std::string("the counts to standard output") : path_) +
                 ": " + std::strerror(code)};
}

Result<void> CountsFile::throwsEnded() {
  if (!open_) return {};
  return write(log_.throwsEnded());
}

Result<void> CountsFile::programEnding() {
  if (!open_) return {};
  return write(log_.programEnding());
}
