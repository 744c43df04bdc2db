#include "frontend/CountsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {
// The file through the system's calls, each text written whole before the
// next: nothing is kept in a buffer that a later flush could add after a
// cut.
class PlainStream : public CountsStream {
 public:
  PlainStream() = default;
  ~PlainStream() override {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  }
  PlainStream(const PlainStream&) = delete;
  PlainStream& operator=(const PlainStream&) = delete;
  bool open(const std::string& path) override {
    fd_ = path == "-" ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
  }
  bool write(std::string_view text) override {
    while (!text.empty()) {
      const ssize_t written = ::write(fd_, text.data(), text.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
  }
  void cutTo(uint64_t size) override {
    if (fd_ != STDOUT_FILENO) cutRegularFile(fd_, size);
  }

 private:
  int fd_ = -1;
};
}  // namespace

void cutRegularFile(int fd, uint64_t size) {
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const auto length = static_cast<off_t>(size);
  if (::ftruncate(fd, length) == 0) ::lseek(fd, length, SEEK_SET);
}

CountsFile::CountsFile(StudyCsv kind, std::unique_ptr<CountsStream> stream)
    : kind_(kind), stream_(stream ? std::move(stream) : std::make_unique<PlainStream>()) {}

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

std::filesystem::path writtenFileOf(const std::filesystem::path& path, std::error_code& code) {
  // Absolute first: where no part of a path stands, weakly_canonical gives
  // it back as it was.
  std::filesystem::path full = std::filesystem::absolute(path, code);
  return code ? full : fileOf(std::move(full), code);
}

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
  if (stream_->write(text)) {
    whole_ += text.size();
    return {};
  }
  const int code = errno;
  failed_ = true;
  // The study cut short goes: the file keeps the ones written whole.
  stream_->cutTo(whole_);
  // The run is ending by a signal: what a reader did not take in time is
  // not a fault of the file.
  if (code == ECANCELED) return {};
  const std::string what = kind_ == StudyCsv::counts ? "the counts" : "the convergence";
  return Failure{"cannot write " + (path_ == "-" ? what + " to standard output" : path_) + ": " +
                 std::strerror(code)};
}
