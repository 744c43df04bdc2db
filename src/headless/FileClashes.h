#pragma once
#include "frontend/Result.h"
#include "headless/HeadlessOptions.h"

// Refuses, before anything is made, written or removed, a run whose files
// would undo one another: a folder standing where a snapshot file goes, a
// --counts or --convergence file among the snapshot folder's own names, and
// an output or a cleared snapshot name that is the --keys-file read. Files
// are told apart by device and inode, so links and other spellings of a
// path are caught. On a fault says why in one line.
Result<void> checkFileClashes(const HeadlessOptions& options);
