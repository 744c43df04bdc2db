#include "frontend/CountsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

CountsFile::~CountsFile() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

bool CountsFile::open(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "--counts needs a file (- for standard output)";
    return false;
  }
  path_ = path;
  if (path == "-") {
    file_ = stdout;
  } else {
    // fopen would take a folder on some systems and fail only at the write.
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
      error = "--counts: cannot write " + path + ": " + std::strerror(EISDIR);
      return false;
    }
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
      error = "--counts: cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!write(CountsLog::header(), error)) {
    error = "--counts: " + error;
    return false;
  }
  return true;
}

bool CountsFile::write(const std::string& text, std::string& error) {
  // A failed file has said so once already.
  if (file_ == nullptr || failed_ || text.empty()) return true;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  if (std::fflush(file_) == 0 && written) return true;
  failed_ = true;
  const int code = errno != 0 ? errno : EIO;
  error = "cannot write " + (path_ == "-" ? std::string("the counts to standard output") : path_) + ": " +
          std::strerror(code);
  return false;
}

bool CountsFile::throwsEnded(std::string& error) {
  if (file_ == nullptr) return true;
  return write(log_.throwsEnded(), error);
}

bool CountsFile::programEnding(std::string& error) {
  if (file_ == nullptr) return true;
  return write(log_.programEnding(), error);
}
