#pragma once
#include <string>
#include <string_view>

#include "frontend/Result.h"

// Whether a file name is one a run writes as a snapshot: the wait number as
// printed (001 to 999, then 1000 and on, never another leading zero) or
// end, with .png, .json, .txt or .attr, or with -4x3.png.
bool isSnapshotName(std::string_view name);
// Whether a file name is one of the runner's temporary files:
// .NAME.PID-N.tmp, NAME a snapshot file's name or "probe".
bool isTemporaryName(std::string_view name);

// Makes dir if it is missing and checks that a byte can be written in it;
// on a fault says why in one line and leaves no folder it made. `made` is
// the first folder it had to make (empty if dir was there).
Result<void> checkSnapshotFolder(const std::string& dir, std::string& made);
// Takes away the folders checkSnapshotFolder made, when the run is refused
// after it: a refused run leaves the file system as it was.
void unmakeSnapshotFolder(const std::string& dir, const std::string& made);
// Removes the snapshot and temporary files of an earlier run (nothing
// else); on a fault says why in one line.
Result<void> clearEarlierSnapshots(const std::string& dir);
