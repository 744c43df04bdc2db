#include "term/TermOptions.h"

#include <unistd.h>

#include "Version.h"
#include "frontend/MachineOptions.h"
#include "frontend/Printable.h"

namespace {
bool knownOption(const std::string& name) {
  return name == "--ticks" || name == "--mode" || name == "--adapter" || name == "--arithmetic" ||
         name == "--graphics";
}

std::optional<GraphicsChoice> parseGraphics(const std::string& value) {
  static const struct {
    const char* name;
    GraphicsChoice choice;
  } names[] = {{"auto", GraphicsChoice::automatic},
               {"sixel", GraphicsChoice::sixel},
               {"kitty", GraphicsChoice::kitty},
               {"symbols", GraphicsChoice::symbols},
               {"text", GraphicsChoice::text}};
  for (const auto& entry : names)
    if (value == entry.name) return entry.choice;
  return std::nullopt;
}
}  // namespace

Result<TermOptions> parseTermOptions(int argc, const char* const* argv) {
  TermOptions options;
  MachineOptions& machine = options.machine;
  std::optional<ArithmeticChoice> arithmetic;
  MachineOptionReader reader(machine, arithmetic, true);
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // "--" ends the options, as the headless runner takes it; the terminal
    // takes no other arguments, so anything after it is unexpected.
    if (argument == "--" && !optionsEnded) {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      return Failure{"unexpected argument '" + shownValue(argument) + "' (see --help)"};
    }
    // --name=value or --name value, as the headless runner takes them.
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
    auto read = reader.read(option, option, value);
    if (!read) return Failure{read.error()};
    if (*read) continue;
    if (auto graphics = parseGraphics(value)) {
      options.graphics = *graphics;
    } else {
      return Failure{"--graphics takes auto, sixel, kitty, symbols or text, not '" + shownValue(value) + "'"};
    }
  }
  if (auto settled = reader.finish("--mode"); !settled) return Failure{settled.error()};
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
graphics, else in coloured cells. A terminal of fewer than 25 rows shows a
window of the screen that follows the cursor.

  --ticks N            the clock stands still at N ticks after midnight
                       (0 to 1573039; by default it follows the real clock)
  --mode N             the video mode found at start-up (default 3, 7 on mda)
  --adapter NAME       cga, ega, vga or mda (default vga)
  --arithmetic KIND    x87 (the host's unit), software, or detect (the x87
                       unit where the host has one); wins over the variable
                       87 of the environment, which decides by default
  --graphics HOW       auto (default: kitty, sixel or text, as the terminal
                       answers), sixel, kitty, symbols (sextants and half
                       blocks) or text (coloured blank cells, for any font)
  -h, --help           show this text and exit
  --version            show the name and version and exit
Options take --name value or --name=value; -- ends them.

Keys: Ctrl+C is Ctrl+Break (ends the program at its next print or key read),
Ctrl+\ leaves at once, Ctrl+F11 and Ctrl+F12 slow the PC down and speed it
up again. SIGINT, SIGTERM and SIGHUP end the program in order.

Exit status: 0 the program's own end (or Ctrl+\); 1 not a terminal, one
that cannot move its cursor (TERM=dumb), or one that could not be written;
2 a bad option; 129, 130, 143 ended by SIGHUP, SIGINT, SIGTERM.
)";
}

std::string termVersion() {
  return std::string("dicestudy-term (" DICESTUDY_NAME ") " DICESTUDY_VERSION "\n");
}
