/*
 * Turns argv into calls on a table of option rows, and gives front ends their rows and their ways
 * of answering on the standard streams. Each row pairs a name with a function that checks the
 * value and stores it through a reference the caller supplied, so reading the line fills the
 * caller's options directly. Errors travel back as Result values up to the caller, while the two
 * functions at the end do the writing themselves.
 */
#include "frontend/CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/Printable.h"

// Rows take their values as the loop meets them, so when a later argument fails, the options
// before it have already been stored.
Result<CommandAsk> readCommandLine(int argc, const char* const* argv, std::span<const OptionRow> rows) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // "--" ends the options, as in every GNU program; no front end takes
    // other arguments, so anything after it is unexpected.
    if (argument == "--" && !optionsEnded) {
      optionsEnded = true;
      continue;
    }
    // The size test refuses the empty argument and a lone "-", which is accepted only as an
    // option's value, as in "--counts -".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-')
      return Failure{"unexpected argument '" + shownValue(argument) + "' (see --help)"};
    // --name=value or --name value; a lone dash or -x is never a value form.
    OptionWord word = splitOption(argument);
    const std::string& option = word.name;
    if (isFlagOption(option)) {
      if (word.inlineValue) return Failure{option + " takes no value"};
      // The answer comes at once: "--help --bad" gives help, while "--bad --help" fails on the
      // first argument.
      return option == "--version" ? CommandAsk::version : CommandAsk::help;
    }
    const OptionRow* row = nullptr;
    for (const OptionRow& candidate : rows)
      if (candidate.name == option) row = &candidate;
    // "--=x" names no option: quoting its "--" would read as the end of the options.
    if (row == nullptr)
      return Failure{"unknown option '" + shownValue(option == "--" ? argument : option) + "' (see --help)"};
    auto value = takeOptionValue(word, argc, argv, i);
    if (!value) return Failure{value.error()};
    if (auto taken = row->take(*value); !taken) return Failure{taken.error()};
  }
  return CommandAsk::run;
}

// On a failure both flags keep the values they had; otherwise both are set, at most one of them to
// true.
Result<bool> readCommandLine(int argc, const char* const* argv, std::span<const OptionRow> rows,
                             bool& showHelp, bool& showVersion) {
  auto ask = readCommandLine(argc, argv, rows);
  if (!ask) return Failure{ask.error()};
  showHelp = *ask == CommandAsk::help;
  showVersion = *ask == CommandAsk::version;
  return *ask == CommandAsk::run;
}

std::vector<OptionRow> machineOptionRows(MachineOptionReader& reader,
                                         std::span<const std::string_view> names) {
  std::vector<OptionRow> rows;
  for (std::string_view name : names) {
    // The row holds a reference to the reader and a view of the name, so the reader and the
    // characters behind `names` must outlive the rows.
    rows.push_back({name, [&reader, name](const std::string& value) -> Result<void> {
                      std::string option(name);
                      auto read = reader.read(option, option, value);
                      if (!read) return Failure{read.error()};
                      return {};
                    }});
  }
  return rows;
}

OptionRow countsOptionRow(std::optional<std::string>& counts) {
  return {"--counts", [&counts](const std::string& value) -> Result<void> {
            // An empty value, as from "--counts=", is refused here rather than failing later as a
            // path that cannot be opened. The optional stays unset when the option is not given.
            if (value.empty()) return Failure{"--counts needs a file (- for standard output)"};
            counts = value;
            return {};
          }};
}

OptionRow convergenceOptionRow(std::optional<std::string>& convergence) {
  return {"--convergence", [&convergence](const std::string& value) -> Result<void> {
            if (value.empty()) return Failure{"--convergence needs a file (- for standard output)"};
            convergence = value;
            return {};
          }};
}

Result<int> readSpeedStep(std::string_view name, const std::string& value) {
  // Exactly one digit is taken, so "3" gives 3, while "8", "07", "+3" and an empty value are
  // refused.
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '7') return value[0] - '0';
  return Failure{std::string(name) + " takes a step from 0 (full speed) to 7 (the slowest), not '" +
                 shownValue(value) + "'"};
}

OptionRow speedOptionRow(std::optional<int>& speed) {
  return {"--speed", [&speed](const std::string& value) -> Result<void> {
            auto step = readSpeedStep("--speed", value);
            if (!step) return Failure{step.error()};
            speed = *step;
            return {};
          }};
}

// write(2) may take only part of the text, as a pipe does, so the loop drops what was taken and
// goes on with the rest. An interruption before any byte was taken is simply tried again.
int writeAnswer(std::string_view program, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      reportLine(program, std::string("cannot write to standard output: ") + std::strerror(errno));
      return 1;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

void reportLine(std::string_view program, std::string_view message) {
  // Only the message is escaped; the program name goes out as given. The newline is added after
  // the escaping so that it stays a real line end.
  std::string line = std::string(program) + ": " + printable(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
