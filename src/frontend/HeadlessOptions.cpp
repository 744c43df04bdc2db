/*
 * Turns the command line into HeadlessOptions in one pass from left to right, and holds the help
 * and version texts. Each argument is split into option and value, checked against the known names
 * and handed to its option's branch; the first fault fills error and ends the parse. --help and
 * --version also end it at once, so faults after them go unreported. The mode is settled after the
 * loop because it depends on the adapter, which may come later. A repeated option replaces its
 * earlier value.
 */
#include "frontend/HeadlessOptions.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "Version.h"
#include "pc/VirtualPc.h"

namespace {
// Puts the whole input in text, with "-" meaning standard input. On false, error holds the message
// for the user.
bool readKeysFile(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
      error = "--keys-file: cannot read standard input";
      return false;
    }
    return true;
  }
  std::error_code code;
  // Some systems open a folder without complaint and fail only when it is read. With an error code
  // given, the test does not throw, and a path it cannot examine goes on to the open below.
  if (std::filesystem::is_directory(path, code)) {
    error = "--keys-file: cannot read " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  // Binary keeps CR LF pairs as they are; the key script reader deals with them itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "--keys-file: cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream contents;
  // An empty file sets the fail state of contents, not of in, so it passes as an empty text.
  contents << in.rdbuf();
  if (in.bad()) {
    error = "--keys-file: cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  text = contents.str();
  return true;
}

// Options that take no value.
bool isFlag(const std::string& name) { return name == "--help" || name == "-h" || name == "--version"; }

// The options that need a value. A new one needs both a name here and a branch in
// parseHeadlessOptions: without the name it is refused as unknown, and without the branch its
// value is ignored in silence.
bool knownOption(const std::string& name) {
  static const char* const names[] = {"--keys", "--keys-file", "--ticks",     "--mode",       "--adapter",
                                      "--dos",  "--memory",    "--snapshots", "--snapshot-at"};
  for (const char* known : names)
    if (name == known) return true;
  return false;
}
}  // namespace

std::optional<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv, std::string& error) {
  HeadlessOptions options;
  bool modeGiven = false;
  // Which of the two key options came first. The same one may be repeated, but a mixture is
  // refused.
  std::optional<std::string> keysOption;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // A lone dash is refused only in an option's place. In "--keys-file -" it is taken as the
    // value below and never gets here.
    if (argument.size() < 2 || argument[0] != '-') {
      error = "unexpected argument '" + argument + "'";
      return std::nullopt;
    }
    // --name=value or --name value; a lone dash or -x is never a value form.
    std::string option = argument;
    std::optional<std::string> inlineValue;
    // Only the first '=' splits: "--keys=a=b" gives the option --keys and the value "a=b".
    // "--keys=" gives an empty value, which differs from none.
    size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      option = argument.substr(0, equals);
      inlineValue = argument.substr(equals + 1);
    }
    // Must come before the knownOption test, which does not list the flags.
    if (isFlag(option)) {
      if (inlineValue) {
        error = option + " takes no value";
        return std::nullopt;
      }
      if (option == "--version")
        options.showVersion = true;
      else
        options.showHelp = true;
      // Leaves before the mode is settled, so options.mode may still be -1; the caller has to look
      // at showHelp and showVersion before it uses the rest.
      return options;
    }
    if (!knownOption(option)) {
      error = "unknown option '" + option + "' (see --help)";
      return std::nullopt;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      // Takes the next argument whatever it looks like, so "--keys --ticks" types the text
      // "--ticks". The increment keeps the loop from reading it again as an option.
      value = argv[++i];
    } else {
      error = option + " needs a value";
      return std::nullopt;
    }
    uint64_t number = 0;
    if (option == "--keys" || option == "--keys-file") {
      if (keysOption && *keysOption != option) {
        error = "give --keys or --keys-file, not both";
        return std::nullopt;
      }
      keysOption = option;
      std::string text = value;
      bool fromFile = option == "--keys-file";
      if (fromFile && !readKeysFile(value, text, error)) return std::nullopt;
      auto keys = parseKeyScript(text, error, fromFile ? KeyScriptKind::file : KeyScriptKind::argument);
      if (!keys) return std::nullopt;
      options.keys = std::move(*keys);
      options.keysGiven = true;
    } else if (option == "--ticks") {
      uint32_t ticks = 0;
      if (!parseTicksOption(option, value, ticks, error)) return std::nullopt;
      options.ticks = ticks;
    } else if (option == "--mode") {
      if (!parseModeOption(option, value, options.mode, error)) return std::nullopt;
      modeGiven = true;
    } else if (option == "--adapter") {
      if (!parseAdapterOption(option, value, options.adapter, error)) return std::nullopt;
    } else if (option == "--dos") {
      size_t dot = value.find('.');
      uint64_t major = 0;
      uint64_t minor = 0;
      // "6.22" gives 6 and 22. The missing dot has to be tested first: npos + 1 wraps to 0, so "5"
      // would otherwise be read as 5.5. The bounds 255 and 99 make the casts below lossless.
      if (dot == std::string::npos || !parseUnsigned(value.substr(0, dot), 255, major) ||
          !parseUnsigned(value.substr(dot + 1), 99, minor)) {
        error = "--dos takes a version MAJOR.MINOR such as 5.0, not '" + value + "'";
        return std::nullopt;
      }
      options.dosMajor = static_cast<uint8_t>(major);
      options.dosMinor = static_cast<uint8_t>(minor);
    } else if (option == "--memory") {
      if (!parseUnsigned(value, 1048576, number)) {
        error = "--memory takes the free memory in KiB from 0 to 1048576, not '" + value + "'";
        return std::nullopt;
      }
      options.memoryKiB = static_cast<uint32_t>(number);
    } else if (option == "--snapshots") {
      // Reached by "--snapshots=" or an empty argument; a missing value was caught above.
      if (value.empty()) {
        error = "--snapshots needs a directory";
        return std::nullopt;
      }
      options.snapshots = value;
    } else if (option == "--snapshot-at") {
      if (value == "waits") {
        options.snapshotAt = SnapshotAt::waits;
      } else if (value == "end") {
        options.snapshotAt = SnapshotAt::end;
      } else {
        error = "--snapshot-at takes waits or end, not '" + value + "'";
        return std::nullopt;
      }
    }
  }
  if (!modeGiven) options.mode = defaultModeOf(options.adapter);
  // Runs on a default mode as well as a given one, and sees the final adapter whatever the order
  // of the options.
  if (!checkModeOnAdapter("--mode", options.adapter, options.mode, error)) return std::nullopt;
  return options;
}

std::string headlessUsage() {
  // The defaults named in this text are written by hand and repeat the initial values in
  // HeadlessOptions, such as vga, 5.0 and 640, so change both together.
  return R"(Usage: dicestudy-headless [OPTION]...
Runs the dice study on the virtual PC with no window: scripted keys, a fixed
clock if asked, and the screen saved as files.

  --keys TEXT          the keys typed, one each time the program waits for a
                       key: characters stand for themselves, named keys are in
                       braces ({Enter}, {Esc}, {F1}, {Ctrl+Break}, ...), {{ is {
  --keys-file FILE     the keys from FILE (- for standard input), same syntax;
                       line ends in the file are not keys
  --ticks N            the clock stands still at N ticks after midnight
                       (0 to 1573039; by default it follows the real clock)
  --mode N             the video mode found at start-up (default 3, 7 on mda)
  --adapter NAME       cga, ega, vga or mda (default vga)
  --dos MAJOR.MINOR    the DOS version (default 5.0)
  --memory KIB         the free memory in KiB (default 640)
  --snapshots DIR      save the screen as DIR/001.png, .json, .txt, .attr at
                       each key wait and DIR/end.* at the end; snapshots of an
                       earlier run in DIR are removed first
  --snapshot-at WHEN   waits (default): at each key wait and the end; end: the
                       end only
  -h, --help           show this text and exit
  --version            show the name and version and exit
Options take --name value or --name=value.

When the keys run out (or none were given) the program ends at its next key
wait as when its window is closed; dicestudy-headless alone thus shows the
title screen, ends at the first key wait and says so on standard error.
SIGINT (Ctrl+C) and SIGTERM end a run the same way, at the next counter print
or key read, with the end snapshot written; a second one ends it at once.

Exit status: 0 the program's own end; 1 a snapshot could not be written;
2 a bad option or an unusable snapshot folder; 130 ended by SIGINT;
143 ended by SIGTERM.
)";
}

std::string headlessVersion() {
  // Both macros must be string literals, since they are joined to their neighbours at compile
  // time.
  return std::string("dicestudy-headless (" DICESTUDY_NAME ") " DICESTUDY_VERSION "\n");
}
