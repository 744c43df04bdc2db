#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/KeyScript.h"
#include "frontend/MachineOptions.h"
#include "frontend/Result.h"
#include "pc/Display.h"

// Which key waits leave a snapshot; the end always does.
enum class SnapshotAt { waits, end };

// The machine (--ticks, --mode, --adapter, --dos, --memory, and the
// environment the runner was started with), and how the run is driven.
struct HeadlessOptions : MachineOptions {
  // The keys typed: these, then the script's (--keys or --keys-file).
  std::vector<PcKeyPress> keys;
  CheckedKeyScript script;
  // The file --keys-file read ("-": standard input).
  std::optional<std::string> keysFile;
  // --keys or --keys-file was given (an empty script too).
  bool keysGiven = false;
  std::optional<std::string> snapshots;
  SnapshotAt snapshotAt = SnapshotAt::waits;
  // --png-scale 4:3: each snapshot's NAME-4x3.png besides NAME.png.
  bool png4By3 = false;
  // --counts: the CSV of each study's numbers ("-": standard output).
  std::optional<std::string> counts;
  // --convergence: the CSV of each study's way to its end.
  std::optional<std::string> convergence;
  // --arithmetic, which wins over the environment's 87.
  std::optional<ArithmeticChoice> arithmetic;
  // Keep every snapshot's picture in memory too (for tests).
  bool keepPictures = false;
  // --help or --version: print and leave instead of running.
  bool showHelp = false;
  bool showVersion = false;
};

// Parses the command line; on a fault says why. Reads the file of
// --keys-file (standard input for "-").
Result<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv);

// The text of --help.
std::string headlessUsage();
// The text of --version.
std::string headlessVersion();
