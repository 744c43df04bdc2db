#include "term/TermOptions.h"

#include <unistd.h>

#include "Version.h"
#include "frontend/MachineOptions.h"

namespace {
bool knownOption(const std::string& name) {
  return name == "--ticks" || name == "--mode" || name == "--adapter" || name == "--arithmetic" ||
         name == "--graphics";
}

bool parseGraphics(const std::string& value, GraphicsChoice& choice) {
  static const struct {
    const char* name;
    GraphicsChoice choice;
  } names[] = {{"auto", GraphicsChoice::automatic},
               {"sixel", GraphicsChoice::sixel},
               {"kitty", GraphicsChoice::kitty},
               {"symbols", GraphicsChoice::symbols},
               {"text", GraphicsChoice::text}};
  for (const auto& entry : names) {
    if (value == entry.name) {
      choice = entry.choice;
      return true;
    }
  }
  return false;
}
}  // namespace

std::optional<TermOptions> parseTermOptions(int argc, const char* const* argv, std::string& error) {
  TermOptions options;
  MachineOptions& machine = options.machine;
  std::optional<ArithmeticChoice> arithmetic;
  bool modeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.size() < 2 || argument[0] != '-') {
      error = "unexpected argument '" + argument + "' (see --help)";
      return std::nullopt;
    }
    // --name=value or --name value, as the headless runner takes them.
    OptionWord word = splitOption(argument);
    const std::string& option = word.name;
    if (isFlagOption(option)) {
      if (word.inlineValue) {
        error = option + " takes no value";
        return std::nullopt;
      }
      if (option == "--version")
        options.showVersion = true;
      else
        options.showHelp = true;
      return options;
    }
    if (!knownOption(option)) {
      error = "unknown option '" + option + "' (see --help)";
      return std::nullopt;
    }
    std::string value;
    if (!takeOptionValue(word, argc, argv, i, value, error)) return std::nullopt;
    if (option == "--ticks") {
      uint32_t ticks = 0;
      if (!parseTicksOption(option, value, ticks, error)) return std::nullopt;
      machine.ticks = ticks;
    } else if (option == "--mode") {
      if (!parseModeOption(option, value, machine.mode, error)) return std::nullopt;
      modeGiven = true;
    } else if (option == "--adapter") {
      if (!parseAdapterOption(option, value, machine.adapter, error)) return std::nullopt;
    } else if (option == "--arithmetic") {
      ArithmeticChoice choice{};
      if (!parseArithmeticOption(option, value, true, choice, error)) return std::nullopt;
      arithmetic = choice;
    } else if (!parseGraphics(value, options.graphics)) {
      error = "--graphics takes auto, sixel, kitty, symbols or text, not '" + value + "'";
      return std::nullopt;
    }
  }
  if (!modeGiven) machine.mode = defaultModeOf(machine.adapter);
  if (!checkModeOnAdapter("--mode", machine.adapter, machine.mode, error)) return std::nullopt;
  // The program's DOS environment is the process's, as the headless runner
  // gives it; --arithmetic's choice replaces its 87.
  for (char** entry = environ; *entry != nullptr; ++entry) machine.environment.emplace_back(*entry);
  if (arithmetic) applyArithmetic(machine.environment, *arithmetic);
  return options;
}

std::string termUsage() {
  return R"(Usage: dicestudy-term [OPTION]...
Runs the dice study in this terminal: the text screens as character cells,
the chart as an exact picture where the terminal shows sixel or kitty
graphics, else in block characters.

  --ticks N            the clock stands still at N ticks after midnight
                       (0 to 1573039; by default it follows the real clock)
  --mode N             the video mode found at start-up (default 3, 7 on mda)
  --adapter NAME       cga, ega, vga or mda (default vga)
  --arithmetic KIND    x87 (the host's unit), software, or detect (the x87
                       unit where the host has one); wins over the variable
                       87 of the environment, which decides by default
  --graphics HOW       auto (default), sixel, kitty, symbols or text
  -h, --help           show this text and exit
  --version            show the name and version and exit
Options take --name value or --name=value.

Keys: Ctrl+C is Ctrl+Break (ends the program at its next print or key read),
Ctrl+\ leaves at once, Ctrl+F11 and Ctrl+F12 slow the PC down and speed it
up again. SIGINT, SIGTERM and SIGHUP end the program in order.

Exit status: 0 the program's own end (or Ctrl+\); 1 not a terminal, or the
terminal could not be written; 2 a bad option; 129, 130, 143 ended by
SIGHUP, SIGINT, SIGTERM.
)";
}

std::string termVersion() {
  return std::string("dicestudy-term (" DICESTUDY_NAME ") " DICESTUDY_VERSION "\n");
}
