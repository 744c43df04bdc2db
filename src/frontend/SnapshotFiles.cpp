/*
 * Puts groups of files on disk by writing each under a temporary name in its own destination
 * folder and renaming them once all are written. It also readies a snapshot folder: openTemporary,
 * which makes the temporaries, doubles there as the test for writing, and isSnapshotName picks the
 * earlier files to delete. The public functions that can fail return false with a one-line
 * message.
 */
#include "frontend/SnapshotFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
// A new file in dir named after `name`, hidden and never a snapshot's name;
// -1 (with errno) when none can be made.
int openTemporary(const std::string& dir, const std::string& name, std::string& path) {
  // Shared by all calls in the process; with the process id it gives names such as
  // .007.png.4242-3.tmp, which differ between threads and between running processes.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = dir;
    path += "/.";
    path += name;
    path += '.';
    path += std::to_string(::getpid());
    path += '-';
    path += std::to_string(counter++);
    path += ".tmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name that is taken, perhaps left by an earlier process with the same id.
    // Only that case is worth another number; other errors go back at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes, so the loop goes on with the rest.
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}
}  // namespace

bool writeFilesInPlace(const std::vector<FileContents>& files, std::string& error) {
  std::vector<std::string> temporaries;
  // The error code is passed in because the unlink calls here may change errno.
  auto fail = [&](const std::string& path, int code) {
    for (const auto& temporary : temporaries) ::unlink(temporary.c_str());
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
  };
  // Every file is written before any is renamed, so a snapshot whose files
  // do not all fit leaves none of them.
  for (const auto& file : files) {
    std::filesystem::path final(file.path);
    // A bare file name has no parent path and means the current folder. The temporary goes beside
    // its target because rename cannot cross file systems.
    std::string dir = final.has_parent_path() ? final.parent_path().string() : ".";
    std::string path;
    int fd = openTemporary(dir, final.filename().string(), path);
    if (fd < 0) return fail(file.path, errno);
    temporaries.push_back(path);
    bool written = writeAll(fd, file.contents);
    int code = errno;
    // close can be the first to report a failed write. Its error counts only if the writing itself
    // succeeded; otherwise the earlier code is kept.
    if (::close(fd) != 0 && written) {
      written = false;
      code = errno;
    }
    if (!written) return fail(file.path, code);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
      int code = errno;
      // The first i temporaries have already been renamed. If the second of three fails, i is 1:
      // the first file stays in place and the other two temporaries are unlinked.
      temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<std::ptrdiff_t>(i));
      return fail(files[i].path, code);
    }
  }
  return true;
}

// "007.png" and "end.json" pass. "12.png" has too few digits, and "007.old.png" fails because
// everything after the first dot counts as the extension.
bool isSnapshotName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view stem = name.substr(0, dot);
  std::string_view extension = name.substr(dot + 1);
  bool numbered = stem.size() >= 3 && stem.find_first_not_of("0123456789") == std::string_view::npos;
  if (!numbered && stem != "end") return false;
  return extension == "png" || extension == "json" || extension == "txt" || extension == "attr";
}

bool prepareSnapshotFolder(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code code;
  if (fs::exists(dir, code) && !fs::is_directory(dir, code)) {
    error = "--snapshots: " + dir + " is not a directory";
    return false;
  }
  fs::create_directories(dir, code);
  if (code) {
    error = "--snapshots: cannot make the directory " + dir + ": " + code.message();
    return false;
  }
  // Permissions alone do not tell (root writes anywhere, a file system may
  // be read-only): make a file and take it away again.
  std::string probe;
  int fd = openTemporary(dir, "probe", probe);
  if (fd < 0) {
    error = "--snapshots: cannot write in " + dir + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());

  // The names are gathered first, so that nothing is removed from the folder while it is being
  // read.
  std::vector<fs::path> earlier;
  for (fs::directory_iterator entry(dir, code), end; !code && entry != end; entry.increment(code)) {
    std::error_code kind;
    if (isSnapshotName(entry->path().filename().string()) && !entry->is_directory(kind))
      earlier.push_back(entry->path());
  }
  if (code) {
    error = "--snapshots: cannot read the directory " + dir + ": " + code.message();
    return false;
  }
  for (const auto& path : earlier) {
    // remove also returns false for a file that is already gone, but without an error code, and
    // that is no failure.
    if (!fs::remove(path, code) && code) {
      error = "--snapshots: cannot remove " + path.string() + ": " + code.message();
      return false;
    }
  }
  return true;
}
