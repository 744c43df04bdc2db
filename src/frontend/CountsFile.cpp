#include "frontend/CountsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

CountsFile::~CountsFile() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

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
  if (path == "-") {
    file_ = stdout;
  } else {
    // fopen would take a folder on some systems and fail only at the write.
    std::error_code code;
    if (std::filesystem::is_directory(path, code))
      return Failure{option() + ": cannot write " + path + ": " + std::strerror(EISDIR)};
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) return Failure{option() + ": cannot write " + path + ": " + std::strerror(errno)};
  }
  if (auto written = write(CountsLog::header(kind_)); !written)
    return Failure{option() + ": " + written.error()};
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
  const std::string what = kind_ == StudyCsv::counts ? "the counts" : "the convergence";
  return Failure{"cannot write " + (path_ == "-" ? what + " to standard output" : path_) + ": " +
                 std::strerror(code)};
}
