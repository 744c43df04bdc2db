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
  bool open(const std::string& path, int flags) override {
    fd_ = path == "-" ? STDOUT_FILENO : ::open(path.c_str(), flags, 0666);
    return fd_ >= 0;
  }
  [[nodiscard]] int descriptor() const override { return fd_; }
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

namespace {
bool isRegular(int fd) {
  struct stat status {};
  return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether a file can be made at `file` (an absolute path without links):
// its folder stands and may be written in; false with errno.
bool canMake(const std::filesystem::path& file) {
  struct stat status {};
  const std::filesystem::path folder = file.parent_path();
  if (::stat(folder.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}
}  // namespace

Result<void> CountsFile::open(const std::string& path) {
  if (auto prepared = prepare(path); !prepared) return prepared;
  return commit();
}

Result<void> CountsFile::prepare(const std::string& path) {
  if (path.empty()) return Failure{option() + " needs a file (- for standard output)"};
  path_ = path;
  const auto refused = [this](int code) {
    return Failure{option() + ": cannot write " + path_ + ": " + std::strerror(code)};
  };
  if (path != "-") {
    // Opened for writing, a folder would say so only at the first write.
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) return refused(EISDIR);
  }
  // Neither made nor emptied here: a later check may still refuse the run.
  if (!stream_->open(path, O_WRONLY | O_CLOEXEC)) {
    const int code = errno;
    if (code != ENOENT) return refused(code);
    std::error_code unknown;
    std::filesystem::path file = writtenFileOf(path, unknown);
    if (unknown) return refused(unknown.value());
    if (!canMake(file)) return refused(errno);
    made_ = std::move(file);
  }
  prepared_ = true;
  // A device, pipe or FIFO takes its header now: one that cannot (a full
  // device) refuses the run before any file on disk is touched.
  if (!makesFile() && !isRegular(stream_->descriptor())) return commit();
  return {};
}

Result<void> CountsFile::commit() {
  if (!prepared_ || open_) return {};
  if (makesFile()) {
    // O_EXCL: a file someone else made meanwhile is theirs, not the run's to
    // empty or take away.
    if (!stream_->open(made_.string(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC)) {
      const int code = errno;
      prepared_ = false;
      return Failure{option() + ": cannot write " + path_ + ": " + std::strerror(code)};
    }
    isMade_ = true;
  }
  // An existing regular file is emptied only now; a device or pipe keeps
  // what it took, and so does standard output, whatever it is.
  if (path_ != "-") cutRegularFile(stream_->descriptor(), 0);
  open_ = true;
  if (auto written = write(CountsLog::header(kind_)); !written) {
    unmake();
    return Failure{option() + ": " + written.error()};
  }
  return {};
}

void CountsFile::unmake() {
  if (!isMade_) return;
  ::unlink(made_.c_str());
  isMade_ = false;
  made_.clear();
}

Result<void> commitCountsFiles(std::initializer_list<CountsFile*> files) {
  const auto unmakeAll = [&files] {
    for (CountsFile* file : files)
      if (file != nullptr) file->unmake();
  };
  for (bool made : {true, false}) {
    for (CountsFile* file : files) {
      if (file == nullptr || file->makesFile() != made) continue;
      if (auto committed = file->commit(); !committed) {
        unmakeAll();
        return committed;
      }
    }
  }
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
