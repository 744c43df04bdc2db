#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/KeyScript.h"
#include "frontend/MachineOptions.h"
#include "pc/Display.h"

// Which key waits leave a snapshot; the end always does.
enum class SnapshotAt { waits, end };

struct HeadlessOptions {
  // The keys typed: these, then the script's (--keys or --keys-file).
  std::vector<ScriptedKey> keys;
  CheckedKeyScript script;
  // --keys or --keys-file was given (an empty script too).
  bool keysGiven = false;
  std::optional<uint32_t> ticks;
  int mode = -1;  // -1: the adapter's usual text mode
  AdapterKind adapter = AdapterKind::vga;
  uint8_t dosMajor = 5;
  uint8_t dosMinor = 0;
  uint32_t memoryKiB = 640;
  std::optional<std::string> snapshots;
  SnapshotAt snapshotAt = SnapshotAt::waits;
  // --counts: the CSV of each study's numbers ("-": standard output).
  std::optional<std::string> counts;
  std::vector<std::string> environment;
  // --arithmetic, which wins over the environment's 87.
  std::optional<ArithmeticChoice> arithmetic;
  // Keep every snapshot's picture in memory too (for tests).
  bool keepPictures = false;
  // --help or --version: print and leave instead of running.
  bool showHelp = false;
  bool showVersion = false;
};

// Parses the command line; on a fault returns nothing and says why. Reads
// the file of --keys-file (standard input for "-").
std::optional<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv, std::string& error);

// The text of --help.
std::string headlessUsage();
// The text of --version.
std::string headlessVersion();
