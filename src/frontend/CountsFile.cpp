#include "frontend/CountsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

CountsFile::~CountsFile() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

Result<void> CountsFile::open(const std::string& path) {
  if (path.empty()) return Failure{"--counts needs a file (- for standard output)"};
  path_ = path;
  if (path == "-") {
    file_ = stdout;
  } else {
    // fopen would take a folder on some systems and fail only at the write.
    std::error_code code;
    if (std::filesystem::is_directory(path, code))
      return Failure{"--counts: cannot write " + path + ": " + std::strerror(EISDIR)};
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) return Failure{"--counts: cannot write " + path + ": " + std::strerror(errno)};
  }
  if (auto written = write(CountsLog::header()); !written) return Failure{"--counts: " + written.error()};
  return {};
}

Result<void> CountsFile::write(const std::string& text) {
  // A failed file has said so once already.
  if (file_ == nullptr || failed_ || text.empty()) return {};
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  if (std::fflush(file_) == 0 && written) return {};
  failed_ = true;
  const int code = errno != 0 ? errno : EIO;
  return Failure{"cannot write " + (path_ == "-" ? std::string("the counts to standard output") : path_) +
                 ": " + std::strerror(code)};
}
