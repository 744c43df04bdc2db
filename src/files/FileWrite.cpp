/*
 * Writes a group of files by filling a temporary beside each target and then renaming them over
 * the targets. A failure on the way unlinks the temporaries that still bear their own names.
 */
#include "files/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

int openTemporaryFile(const std::string& dir, const std::string& name, std::string& path) {
  // Shared by all threads; with the process id it makes names such as ./.a.png.41-0.tmp.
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
    // O_EXCL refuses a name already taken, and only that failure is worth another name.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part of the bytes.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

Result<void> writeFilesInPlace(const std::vector<FileContents>& files) {
  std::vector<std::string> temporaries;
  auto fail = [&](const std::string& path, int code) {
    for (const auto& temporary : temporaries) ::unlink(temporary.c_str());
    return Failure{"cannot write " + path + ": " + std::strerror(code)};
  };
  // Every file is written before any is renamed, so a snapshot whose files
  // do not all fit leaves none of them.
  for (const auto& file : files) {
    std::filesystem::path final(file.path);
    // The temporary shares the target's folder, since rename() cannot cross file systems.
    std::string dir = final.has_parent_path() ? final.parent_path().string() : ".";
    std::string path;
    int fd = openTemporaryFile(dir, final.filename().string(), path);
    if (fd < 0) return fail(file.path, errno);
    temporaries.push_back(path);
    bool written = writeAllBytes(fd, file.contents);
    // Saved before close(), which can change errno.
    int code = errno;
    if (::close(fd) != 0 && written) {
      written = false;
      code = errno;
    }
    if (!written) return fail(file.path, code);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
      int code = errno;
      // The first i temporaries have already been renamed, so fail() must unlink only the rest.
      temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<std::ptrdiff_t>(i));
      return fail(files[i].path, code);
    }
  }
  return {};
}
