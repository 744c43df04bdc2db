#include "headless/HeadlessOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Version.h"
#include "files/WaitingIo.h"
#include "frontend/Printable.h"
#include "headless/SignalStop.h"
#include "pc/VirtualPc.h"

namespace {
// The keys of --keys-file, read with the system's calls so a file that
// cannot be read (a closed standard input, a folder, a device's fault) says
// why instead of reading as empty. A FIFO or pipe whose writer stays open
// waits for its end only until a stop signal comes.
Result<CheckedKeyScript> readKeysFile(const std::string& path) {
  bool standardInput = path == "-";
  int stop = signalStopDescriptor();
  int fd = standardInput ? STDIN_FILENO : openWaiting(path, O_RDONLY | O_CLOEXEC, stop);
  if (fd < 0) return Failure{"--keys-file: cannot read " + path + ": " + std::strerror(errno)};
  size_t sizeHint = 0;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    sizeHint = static_cast<size_t>(status.st_size);
  auto keys =
      readKeyScript([fd, stop](char* buffer, size_t size) { return readWaiting(fd, buffer, size, stop); },
                    standardInput ? "standard input" : path, keyScriptLimit, sizeHint);
  if (!standardInput) ::close(fd);
  return keys;
}

bool knownOption(const std::string& name) {
  static const char* const names[] = {"--keys",      "--keys-file",   "--ticks", "--mode",
                                      "--adapter",   "--arithmetic",  "--dos",   "--memory",
                                      "--snapshots", "--snapshot-at", "--counts"};
  for (const char* known : names)
    if (name == known) return true;
  return false;
}
}  // namespace

Result<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv) {
  HeadlessOptions options;
  MachineOptionReader machine(options, options.arithmetic, true);
  std::optional<std::string> keysOption;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // "--" ends the options, as in every GNU program; the runner takes no
    // other arguments, so anything after it is unexpected.
    if (argument == "--" && !optionsEnded) {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      return Failure{"unexpected argument '" + shownValue(argument) + "' (see --help)"};
    }
    // --name=value or --name value; a lone dash or -x is never a value form.
    OptionWord word = splitOption(argument);
    const std::string& option = word.name;
    if (isFlagOption(option)) {
      if (word.inlineValue) {
        return Failure{option + " takes no value"};
      }
      if (option == "--version")
        options.showVersion = true;
      else
        options.showHelp = true;
      return options;
    }
    if (!knownOption(option)) {
      return Failure{"unknown option '" + shownValue(option) + "' (see --help)"};
    }
    auto taken = takeOptionValue(word, argc, argv, i);
    if (!taken) return Failure{taken.error()};
    const std::string& value = *taken;
    auto read = machine.read(option, option, value);
    if (!read) return Failure{read.error()};
    if (*read) continue;
    if (option == "--keys" || option == "--keys-file") {
      if (keysOption && *keysOption != option) {
        return Failure{"give --keys or --keys-file, not both"};
      }
      keysOption = option;
      auto keys = option == "--keys-file" ? readKeysFile(value) : checkKeyScript(value);
      if (!keys) return Failure{keys.error()};
      options.script = std::move(*keys);
      options.keysGiven = true;
    } else if (option == "--dos") {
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
    } else if (option == "--memory") {
      auto memory = parseUnsigned(value, 1048576);
      if (!memory)
        return Failure{"--memory takes the free memory in KiB from 0 to 1048576, not '" + shownValue(value) +
                       "'"};
      options.memoryKiB = static_cast<uint32_t>(*memory);
    } else if (option == "--snapshots") {
      if (value.empty()) {
        return Failure{"--snapshots needs a directory"};
      }
      options.snapshots = value;
    } else if (option == "--counts") {
      if (value.empty()) {
        return Failure{"--counts needs a file (- for standard output)"};
      }
      options.counts = value;
    } else if (option == "--snapshot-at") {
      if (value == "waits") {
        options.snapshotAt = SnapshotAt::waits;
      } else if (value == "end") {
        options.snapshotAt = SnapshotAt::end;
      } else {
        return Failure{"--snapshot-at takes waits or end, not '" + shownValue(value) + "'"};
      }
    }
  }
  if (auto settled = machine.finish("--mode"); !settled) return Failure{settled.error()};
  return options;
}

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
  --counts FILE        write each study's counts, expected counts and
                       chi-square to FILE as CSV (- for standard output) when
                       its throws end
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
unusable snapshot folder or counts file; 130 ended by SIGINT;
143 ended by SIGTERM; 129 ended by SIGHUP; 128+N ended by another signal N.
)";
}

std::string headlessVersion() {
  return std::string("dicestudy-headless (" DICESTUDY_NAME ") " DICESTUDY_VERSION "\n");
}
