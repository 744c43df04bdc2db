#include "headless/FileClashes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "frontend/CountsFile.h"
#include "headless/SnapshotFiles.h"

namespace fs = std::filesystem;

namespace {
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

// Only regular files can be lost: a device or a terminal named twice is
// read and written as ever.
std::optional<FileId> regularFile(int statResult, const struct stat& status) {
  if (statResult != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// The file --keys-file read: standard input's for "-", else through links.
std::optional<FileId> inputFile(const std::string& path) {
  struct stat status {};
  if (path == "-") return regularFile(::fstat(STDIN_FILENO, &status), status);
  return regularFile(::stat(path.c_str(), &status), status);
}

std::optional<FileId> existingFile(const fs::path& path) {
  struct stat status {};
  return regularFile(::stat(path.c_str(), &status), status);
}

// Names an earlier run's snapshots or temporaries take: the ones the
// folder is cleared of, and those a run writes.
bool clearedName(std::string_view name) { return isSnapshotName(name) || isTemporaryName(name); }

// A snapshot file this run may write: --snapshot-at end writes only end.*,
// and only --png-scale 4:3 writes NAME-4x3.png.
bool writtenName(std::string_view name, const HeadlessOptions& options) {
  if (!isSnapshotName(name)) return false;
  if (!options.png4By3 && name.find("-4x3.") != std::string_view::npos) return false;
  return options.snapshotAt == SnapshotAt::waits || name.starts_with("end");
}

// One folder, by device and inode where both stand; a folder not made yet
// can only be the same by its name.
bool sameFolder(const fs::path& one, const fs::path& other) {
  struct stat first {};
  struct stat second {};
  if (::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::error_code code;
  auto named = [&code](const fs::path& path) {
    // Absolute first: where no part of a path stands, weakly_canonical
    // gives it back as it was.
    fs::path full = fs::absolute(path, code);
    if (!code) full = fs::weakly_canonical(full, code);
    return full.has_filename() ? full : full.parent_path();  // "sh/" is sh
  };
  const fs::path oneNamed = named(one);
  if (code) return false;
  const fs::path otherNamed = named(other);
  return !code && oneNamed == otherNamed;
}

// What the snapshot folder already holds that the run would trip over.
struct FolderFinds {
  std::vector<std::string> folders;  // where a snapshot file goes
  std::optional<fs::path> input;     // a cleared name that is the keys' file
};

FolderFinds look(const std::string& dir, const HeadlessOptions& options, std::optional<FileId> input) {
  FolderFinds finds;
  std::error_code code;
  if (!fs::is_directory(dir, code)) return finds;  // made by the run, or refused by its check
  for (fs::directory_iterator entry(dir, code), end; !code && entry != end; entry.increment(code)) {
    const std::string name = entry->path().filename().string();
    if (!clearedName(name)) continue;
    struct stat status {};
    const int found = ::lstat(entry->path().c_str(), &status);
    if (found == 0 && S_ISDIR(status.st_mode) && writtenName(name, options)) finds.folders.push_back(name);
    if (input && regularFile(found, status) == input) finds.input = entry->path();
  }
  std::sort(finds.folders.begin(), finds.folders.end());
  return finds;
}

Result<void> checkOutput(const std::string& option, const std::string& path, const HeadlessOptions& options,
                         std::optional<FileId> input) {
  if (path == "-") return {};
  std::error_code code;
  const fs::path written = writtenFileOf(path, code);
  if (!code && options.snapshots && clearedName(written.filename().string()) &&
      sameFolder(written.parent_path(), *options.snapshots))
    return Failure{option + ": " + path + " is among the files of --snapshots " + *options.snapshots +
                   "; the two outputs collide"};
  if (input && existingFile(path) == input)
    return Failure{option + ": " + path + " is the file of --keys-file " + *options.keysFile +
                   (*options.keysFile == "-" ? " (standard input)" : "") + "; give each its own"};
  return {};
}
}  // namespace

Result<void> checkFileClashes(const HeadlessOptions& options) {
  const std::optional<FileId> input = options.keysFile ? inputFile(*options.keysFile) : std::nullopt;
  if (options.snapshots) {
    const std::string& dir = *options.snapshots;
    FolderFinds finds = look(dir, options, input);
    if (!finds.folders.empty())
      return Failure{"--snapshots: " + (fs::path(dir) / finds.folders.front()).string() +
                     " is a directory, where a snapshot file goes"};
    if (finds.input) {
      const std::string& keys = *options.keysFile;
      const std::string entry = finds.input->string();
      const std::string what = keys == "-"     ? "standard input is " + entry + ","
                               : keys == entry ? keys + " is"
                                               : keys + " is " + entry + ",";
      return Failure{"--keys-file: " + what + " among the files that --snapshots " + dir + " clears first"};
    }
  }
  if (options.counts)
    if (auto checked = checkOutput("--counts", *options.counts, options, input); !checked) return checked;
  if (options.convergence)
    if (auto checked = checkOutput("--convergence", *options.convergence, options, input); !checked)
      return checked;
  return {};
}
