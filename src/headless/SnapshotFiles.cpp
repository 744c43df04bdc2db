#include "headless/SnapshotFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/FileWrite.h"
#include "headless/SignalStop.h"

bool isSnapshotName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view stem = name.substr(0, dot);
  std::string_view extension = name.substr(dot + 1);
  // --png-scale 4:3's picture: NAME-4x3.png.
  constexpr std::string_view shared = "-4x3";
  const bool at4By3 = stem.ends_with(shared);
  if (at4By3) stem.remove_suffix(shared.size());
  // The wait numbers as printed: 001 to 999, then 1000 and on.
  bool digits = !stem.empty() && stem.find_first_not_of("0123456789") == std::string_view::npos;
  bool numbered = digits && ((stem.size() == 3 && stem != "000") || (stem.size() > 3 && stem[0] != '0'));
  if (!numbered && stem != "end") return false;
  if (at4By3) return extension == "png";
  return extension == "png" || extension == "json" || extension == "txt" || extension == "attr";
}

bool isTemporaryName(std::string_view name) {
  // .NAME.PID-N.tmp, as openTemporaryFile makes them.
  constexpr std::string_view suffix = ".tmp";
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(suffix)) return false;
  name = name.substr(1, name.size() - 1 - suffix.size());
  // The last dot is used because the inner name has one too: .001.png.4711-2.tmp leaves
  // 001.png.4711-2, which splits into 001.png and 4711-2.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view serial = name.substr(dot + 1);
  size_t dash = serial.find('-');
  auto number = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos || !number(serial.substr(0, dash)) || !number(serial.substr(dash + 1)))
    return false;
  std::string_view inner = name.substr(0, dot);
  return inner == "probe" || isSnapshotName(inner);
}

// The first folder on dir's path that is missing, or an empty path if dir
// is there: the one that making dir adds.
static std::filesystem::path firstMissingFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code code;
  fs::path missing;
  for (fs::path at = fs::absolute(dir, code); !code && !at.empty(); at = at.parent_path()) {
    std::error_code missingToo;  // a missing path is an error to symlink_status
    if (fs::exists(fs::symlink_status(at, missingToo))) break;
    missing = at;
    if (at == at.parent_path()) break;
  }
  return missing;
}

Result<void> checkSnapshotFolder(const std::string& dir, std::string& made) {
  namespace fs = std::filesystem;
  made.clear();
  std::error_code code;
  if (fs::is_symlink(fs::symlink_status(dir, code)) && !fs::exists(dir, code)) {
    // A loop's links all stand: none of them is missing.
    if (code == std::errc::too_many_symbolic_link_levels)
      return Failure{"--snapshots: " + dir + " is a loop of symbolic links"};
    fs::path target = fs::read_symlink(dir, code);
    return Failure{"--snapshots: " + dir + " is a symbolic link to a missing folder, " + target.string()};
  }
  if (fs::exists(dir, code) && !fs::is_directory(dir, code)) {
    return Failure{"--snapshots: " + dir + " is not a directory"};
  }
  const fs::path missing = firstMissingFolder(dir);
  fs::create_directories(dir, code);
  if (code) {
    return Failure{"--snapshots: cannot make the directory " + dir + ": " + code.message()};
  }
  made = missing.string();
  // Permissions alone do not tell (root writes anywhere, a file system may
  // be read-only or full): make a file, write a byte to it and take it
  // away again.
  SignalHold hold;
  std::string probe;
  int fd = openTemporaryFile(dir, "probe", probe);
  if (fd < 0) {
    const int reason = errno;
    unmakeSnapshotFolder(dir, made);
    made.clear();
    return Failure{"--snapshots: cannot write in " + dir + ": " + std::strerror(reason)};
  }
  bool written = writeAllBytes(fd, "0");
  int reason = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  ::unlink(probe.c_str());
  if (!written) {
    unmakeSnapshotFolder(dir, made);
    made.clear();
    return Failure{"--snapshots: cannot write in " + dir + ": " + std::strerror(reason)};
  }
  return {};
}

void unmakeSnapshotFolder(const std::string& dir, const std::string& made) {
  namespace fs = std::filesystem;
  if (made.empty()) return;
  std::error_code code;
  // Only empty folders go, from dir up to the first one made: whatever
  // someone else put in them meanwhile stays.
  for (fs::path at = fs::absolute(dir, code); !code && !at.empty(); at = at.parent_path()) {
    std::error_code ignored;
    fs::remove(at, ignored);
    if (at == made || at == at.parent_path()) break;
  }
}

Result<void> clearEarlierSnapshots(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code code;
  std::vector<fs::path> earlier;
  for (fs::directory_iterator entry(dir, code), end; !code && entry != end; entry.increment(code)) {
    std::error_code kind;
    std::string name = entry->path().filename().string();
    if ((isSnapshotName(name) || isTemporaryName(name)) && !entry->is_directory(kind))
      earlier.push_back(entry->path());
  }
  if (code) {
    return Failure{"--snapshots: cannot read the directory " + dir + ": " + code.message()};
  }
  for (const auto& path : earlier) {
    if (!fs::remove(path, code) && code) {
      return Failure{"--snapshots: cannot remove " + path.string() + ": " + code.message()};
    }
  }
  return {};
}
