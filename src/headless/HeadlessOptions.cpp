/*
 * Turns the headless runner's command line into a HeadlessOptions and holds the texts of --help
 * and --version. parseHeadlessOptions builds a table of option rows whose handlers write straight
 * into one local options object, and readCommandLine works through the arguments with it. The
 * small readers each check one value and either store it or return a Failure that names the option
 * and quotes the value. The machine's options are settled last, once the whole line is known. A
 * key file is read during the parse itself, so a SignalStop has to be in place beforehand for a
 * signal to cut a slow one short.
 */
#include "headless/HeadlessOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Version.h"
#include "files/WaitingIo.h"
#include "frontend/CommandLine.h"
#include "frontend/Printable.h"
#include "headless/SignalStop.h"
#include "pc/VirtualPc.h"

namespace {
// The keys of --keys-file, read with the system's calls so a file that
// cannot be read (a closed standard input, a folder, a device's fault) says
// why instead of reading as empty. A FIFO or pipe whose writer stays open
// waits for its end only until a stop signal comes.
Result<CheckedKeyScript> readKeysFile(const std::string& path) {
  // Refused before the open, so the errno text below is only ever about a path that was really
  // tried.
  if (path.empty()) return Failure{"--keys-file needs a file (- for standard input)"};
  bool standardInput = path == "-";
  // It is -1 while no SignalStop is in place. Both the open and the reads get it, since a FIFO can
  // hold up either: the open until a writer comes, a read until that writer sends something or
  // closes.
  int stop = signalStopDescriptor();
  int fd = standardInput ? STDIN_FILENO : openWaiting(path, O_RDONLY | O_CLOEXEC, stop);
  if (fd < 0) return Failure{"--keys-file: cannot read " + path + ": " + std::strerror(errno)};
  // Stays 0 for a pipe, a terminal or a failed fstat, where no size is known beforehand. The test
  // for a positive st_size comes before the cast because off_t is signed. For redirected standard
  // input it is the whole file's size, even if reading starts further in.
  size_t sizeHint = 0;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    sizeHint = static_cast<size_t>(status.st_size);
  auto keys =
      readKeyScript([fd, stop](char* buffer, size_t size) { return readWaiting(fd, buffer, size, stop); },
                    standardInput ? "standard input" : path, keyScriptLimit, sizeHint);
  // Descriptor 0 stays open: checkFileClashes later calls fstat on it to learn which file the keys
  // came from, and a later open could otherwise be given the number 0.
  if (!standardInput) ::close(fd);
  return keys;
}

// Splits at the first dot, so 6.22 stores 6 and 22, and 5.1 stores minor 1, not 10. Without a dot
// both halves stay empty and the one test below refuses the value. The limits 255 and 99 let both
// numbers fit their uint8_t.
Result<void> readDos(const std::string& value, HeadlessOptions& options) {
  size_t dot = value.find('.');
  std::optional<uint64_t> major;
  std::optional<uint64_t> minor;
  if (dot != std::string::npos) {
    major = parseUnsigned(value.substr(0, dot), 255);
    minor = parseUnsigned(value.substr(dot + 1), 99);
  }
  if (!major || !minor)
    return Failure{"--dos takes a version MAJOR.MINOR such as 5.0, not '" + shownValue(value) + "'"};
  options.dosMajor = static_cast<uint8_t>(*major);
  options.dosMinor = static_cast<uint8_t>(*minor);
  return {};
}

Result<void> readMemory(const std::string& value, HeadlessOptions& options) {
  // The test below is on the optional, not on the number, so 0 KiB is accepted.
  auto memory = parseUnsigned(value, 1048576);
  if (!memory)
    return Failure{"--memory takes the free memory in KiB from 0 to 1048576, not '" + shownValue(value) +
                   "'"};
  options.memoryKiB = static_cast<uint32_t>(*memory);
  return {};
}

// The choice also reaches checkFileClashes: with end, a folder named 001.png in the snapshot
// directory is no clash, as only names starting with end are then written.
Result<void> readSnapshotAt(const std::string& value, HeadlessOptions& options) {
  if (value == "waits") {
    options.snapshotAt = SnapshotAt::waits;
  } else if (value == "end") {
    options.snapshotAt = SnapshotAt::end;
  } else {
    return Failure{"--snapshot-at takes waits or end, not '" + shownValue(value) + "'"};
  }
  return {};
}

Result<void> readPngScale(const std::string& value, HeadlessOptions& options) {
  if (value == "exact") {
    options.png4By3 = false;
  } else if (value == "4:3") {
    options.png4By3 = true;
  } else {
    return Failure{"--png-scale takes exact or 4:3, not '" + shownValue(value) + "'"};
  }
  return {};
}
}  // namespace

Result<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv) {
  HeadlessOptions options;
  MachineOptionReader machine(options, options.arithmetic, true);
  static constexpr std::string_view machineNames[] = {"--ticks", "--mode", "--adapter", "--arithmetic"};
  std::vector<OptionRow> rows = machineOptionRows(machine, machineNames);
  // Shared by the handlers of both key rows, which hold it by reference; it must live until
  // readCommandLine has returned.
  std::optional<std::string> keysOption;
  auto keysRow = [&](std::string_view name) {
    return OptionRow{name, [&options, &keysOption, name](const std::string& value) -> Result<void> {
                       // Compared before the value is used, so --keys A --keys-file F fails
                       // without opening F or waiting on it. The same option again passes this
                       // check and its script replaces the earlier one.
                       if (keysOption && *keysOption != name)
                         return Failure{"give --keys or --keys-file, not both"};
                       keysOption = std::string(name);
                       auto keys = name == "--keys-file" ? readKeysFile(value) : checkKeyScript(value);
                       if (!keys) return Failure{keys.error()};
                       options.script = std::move(*keys);
                       // Set only after a successful read, so checkFileClashes compares outputs
                       // with a file that really gave the keys.
                       if (name == "--keys-file") options.keysFile = value;
                       options.keysGiven = true;
                       return {};
                     }};
  };
  // Fits a plain reader function to the one-argument handler a row takes. The function pointer is
  // copied, as this parameter is gone once the lambda is returned; options is held by reference.
  auto with = [&options](Result<void> (*read)(const std::string&, HeadlessOptions&)) {
    return [&options, read](const std::string& value) { return read(value, options); };
  };
  rows.push_back(keysRow("--keys"));
  rows.push_back(keysRow("--keys-file"));
  rows.push_back({"--dos", with(readDos)});
  rows.push_back({"--memory", with(readMemory)});
  rows.push_back({"--snapshot-at", with(readSnapshotAt)});
  rows.push_back({"--png-scale", with(readPngScale)});
  rows.push_back({"--snapshots", [&options](const std::string& value) -> Result<void> {
                    // Snapshot paths are made as directory + "/" + name, so an empty value would
                    // put 001.png in the root folder.
                    if (value.empty()) return Failure{"--snapshots needs a directory"};
                    options.snapshots = value;
                    return {};
                  }});
  rows.push_back(countsOptionRow(options.counts));
  rows.push_back(convergenceOptionRow(options.convergence));
  auto run = readCommandLine(argc, argv, rows, options.showHelp, options.showVersion);
  if (!run) return Failure{run.error()};
  // Here the options go back without machine.finish, so their machine part is unsettled: a caller
  // looks at showHelp and showVersion before using them.
  if (!*run) return options;
  // Waits for the last option because the default mode hangs on the adapter, 3 but 7 on mda, and
  // --adapter may stand anywhere on the line.
  if (auto settled = machine.finish("--mode"); !settled) return Failure{settled.error()};
  return options;
}

// Kept by hand: the ranges and defaults repeat those the readers and HeadlessOptions set, so a
// change there needs one here. In a raw string the line breaks and indentation print as typed.
std::string headlessUsage() {
  return R"(Usage: dicestudy-headless [OPTION]...
Runs the dice study on the virtual PC with no window: scripted keys, a fixed
clock if asked, and the screen saved as files.

  --keys TEXT          the keys typed, one each time the program waits for a
                       key: characters stand for themselves, named keys are in
                       braces ({Enter}, {Esc}, {F1}, {Ctrl+Break}, ...), {{ is {
  --keys-file FILE     the keys from FILE (- for standard input), same syntax,
                       UTF-8 of at most 64 MiB; line ends in it are not keys
  --ticks N            the clock stands still at N ticks after midnight
                       (0 to 1573039; by default it follows the real clock)
  --mode N             the video mode found at start-up (default 3, 7 on mda)
  --adapter NAME       cga, ega, vga or mda (default vga)
  --arithmetic KIND    x87 (the host's unit), software, or detect (the x87
                       unit where the host has one); wins over the
                       environment's 87, which is read as the program always
                       did when the option is not given
  --dos MAJOR.MINOR    the DOS version (default 5.0)
  --memory KIB         the free memory in KiB (default 640)
  --snapshots DIR      save the screen as DIR/001.png, .json, .txt, .attr at
                       each key wait and DIR/end.* at the end; snapshots and
                       temporary files of an earlier run in DIR are removed
                       first
  --snapshot-at WHEN   waits (default): at each key wait and the end; end: the
                       end only
  --png-scale SCALE    exact (default): NAME.png alone; 4:3: NAME-4x3.png as
                       well, the picture stretched to 1600 by 1200 by nearest
                       neighbour, for viewers that ignore the pixels' shape
  --counts FILE        write each study's counts, expected counts and
                       chi-square to FILE as CSV (- for standard output) when
                       its throws end
  --convergence FILE   write each study's way to its end to FILE as CSV (-
                       for standard output) when its throws end or stop: its
                       chi-square, p-value and largest deviation in standard
                       errors at 10, 20, 50, 100, ... throws and at its last;
                       not the file of --counts
  -h, --help           show this text and exit
  --version            show the name and version and exit
Options take --name value or --name=value; -- ends the options.

When the keys run out (or none were given) the program ends at its next key
wait as when its window is closed; dicestudy-headless alone thus shows the
title screen, ends at the first key wait and says so on standard error.
SIGINT (Ctrl+C), SIGTERM, SIGHUP and every other signal whose default would
end the process (SIGALRM, SIGXCPU, ...) end a run the same way, at the next
counter print or key read, with the end snapshot written; a second one of
the same kind ends it at once, once the snapshot being written is whole.

Exit status: 0 the program's own end; 1 a snapshot or the counts could not
be written, or --help or --version could not be written; 2 a bad option, an
unusable snapshot folder, counts or convergence file; 130 ended by SIGINT;
143 ended by SIGTERM; 129 ended by SIGHUP; 128+N ended by another signal N.
)";
}

// The two macros must be string literals, since they are joined to their neighbours by simple
// adjacency.
std::string headlessVersion() {
  return std::string("dicestudy-headless (" DICESTUDY_NAME ") " DICESTUDY_VERSION "\n");
}
