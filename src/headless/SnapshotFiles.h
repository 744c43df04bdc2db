#pragma once
#include <string>
#include <string_view>

#include "frontend/Result.h"

// Whether a file name is one a run writes as a snapshot: the wait number as
// printed (001 to 999, then 1000 and on, never another leading zero) or
// end, with .png, .json, .txt or .attr.
bool isSnapshotName(std::string_view name);
// Whether a file name is one of the runner's temporary files:
// .NAME.PID-N.tmp, NAME a snapshot file's name or "probe".
bool isTemporaryName(std::string_view name);

// Makes dir if it is missing, checks that a byte can be written in it, and
// removes the snapshot and temporary files of an earlier run (nothing
// else). On a fault says why in one line.
Result<void> prepareSnapshotFolder(const std::string& dir);
