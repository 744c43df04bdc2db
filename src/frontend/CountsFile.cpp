#include "frontend/CountsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
// The standard library's streams, flushed after every text.
class StdioStream : public CountsStream {
 public:
  StdioStream() = default;
  ~StdioStream() override {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  }
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;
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

CountsFile::CountsFile(StudyCsv kind, std::unique_ptr<CountsStream> stream)
    : kind_(kind), stream_(stream ? std::move(stream) : std::make_unique<StdioStream>()) {}

CountsFile::~CountsFile() = default;

namespace {
// The file a path would write: a link followed even where its file is not
// made yet (weakly_canonical leaves a dangling link's name as it is).
std::filesystem::path fileOf(std::filesystem::path path, std::error_code& code) {
  for (int links = 0; links < 40 && std::filesystem::is_symlink(path, code); ++links) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, code);
    if (code) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::filesystem::weakly_canonical(path, code);
}
}  // namespace

bool sameCsvFile(const std::string& first, const std::string& second) {
  if (first == "-" || second == "-") return first == second;
  std::error_code code;
  // An existing file under two names (a hard link) is one file.
  if (std::filesystem::equivalent(first, second, code) && !code) return true;
  const auto one = fileOf(first, code);
  if (code) return false;
  const auto other = fileOf(second, code);
  return !code && one == other;
}

std::string CountsFile::option() const { return kind_ == StudyCsv::counts ? "--counts" : "--convergence"; }

Result<void> CountsFile::open(const std::string& path) {
  if (path.empty()) return Failure{option() + " needs a file (- for standard output)"};
  path_ = path;
  if (path != "-") {
    // fopen would take a folder on some systems and fail only at the write.
    std::error_code code;
    if (std::filesystem::is_directory(path, code))
      return Failure{option() + ": cannot write " + path + ": " + std::strerror(EISDIR)};
  }
  if (!stream_->open(path)) {
    const int code = errno;
    return Failure{option() + ": cannot write " + path + ": " + std::strerror(code)};
  }
  open_ = true;
  if (auto written = write(CountsLog::header(kind_)); !written)
    return Failure{option() + ": " + written.error()};
  return {};
}

Result<void> CountsFile::write(const std::string& text) {
  // A failed file has said so once already.
  if (!open_ || failed_ || text.empty()) return {};
  if (stream_->write(text)) return {};
  const int code = errno;
  failed_ = true;
  // The run is ending by a signal: what a reader did not take in time is
  // not a fault of the file.
  if (code == ECANCELED) return {};
  const std::string what = kind_ == StudyCsv::counts ? "the counts" : "the convergence";
  return Failure{"cannot write " + (path_ == "-" ? what + " to standard output" : path_) + ": " +
                 std::strerror(code)};
}
