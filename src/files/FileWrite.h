#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "frontend/Result.h"

// One file to write: its path and its bytes.
struct FileContents {
  std::string path;
  std::string contents;
};

// Writes every file under a temporary name in its own folder, then renames
// each into place: a failed write leaves neither a partial nor an empty
// file. A failure says which file and the system's reason.
Result<void> writeFilesInPlace(const std::vector<FileContents>& files);

// A new file in dir named after `name`, hidden (a leading dot, a .tmp end);
// its descriptor, or -1 (with errno) when none can be made.
int openTemporaryFile(const std::string& dir, const std::string& name, std::string& path);
// Writes all of `bytes` to fd, again after an interruption; false (with
// errno) on a failure.
bool writeAllBytes(int fd, std::string_view bytes);
