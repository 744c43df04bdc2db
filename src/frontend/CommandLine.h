#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frontend/MachineOptions.h"
#include "frontend/Result.h"

// The command line of every native front end, read by one set of rules:
// --name value or --name=value, -- ends the options, --help, -h and
// --version answer at once, and every fault is one line whose quoted
// argument bytes are escaped (see shownValue).

// One option a front end takes: its name ("--ticks") and what to do with
// its value, refusing it with the line that says why.
struct OptionRow {
  std::string_view name;
  std::function<Result<void>(const std::string& value)> take;
};

// What the command line asks for once its options are taken.
enum class CommandAsk { run, help, version };

// Reads argv[1..argc) by the rows, in order; a repeated option's last value
// stands. Faults: unexpected argument, unknown option, a value missing or
// given to a flag, and whatever a row's `take` says.
Result<CommandAsk> readCommandLine(int argc, const char* const* argv, std::span<const OptionRow> rows);
// The same for options that carry the ask as two flags: true when the
// command line asks to run.
Result<bool> readCommandLine(int argc, const char* const* argv, std::span<const OptionRow> rows,
                             bool& showHelp, bool& showVersion);

// The rows of the machine options (--ticks, --mode, --adapter, --arithmetic)
// that `reader` takes; `names` chooses which.
std::vector<OptionRow> machineOptionRows(MachineOptionReader& reader,
                                         std::span<const std::string_view> names);

// --counts FILE ("-": standard output), which the headless runner and the
// window share.
OptionRow countsOptionRow(std::optional<std::string>& counts);
// --convergence FILE, by the same rules.
OptionRow convergenceOptionRow(std::optional<std::string>& convergence);

// --speed N, the speed step to start at (0 full speed to 7 the slowest),
// which the window and the terminal share; the page reads ?speed= with it.
OptionRow speedOptionRow(std::optional<int>& speed);
Result<int> readSpeedStep(std::string_view name, const std::string& value);

// Writes --help's or --version's text to standard output: 0, or 1 after a
// line on standard error when standard output cannot take it.
int writeAnswer(std::string_view program, std::string_view text);

// "program: message" on standard error as one printable line.
void reportLine(std::string_view program, std::string_view message);
