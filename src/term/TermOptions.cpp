/*
 * Turns the command line into a TermOptions and supplies the help and version texts. Parsing is
 * driven by a table of option rows: some come from the machine option code, the graphics and speed
 * rows are added here, and readCommandLine works through them all. Values land in the options or
 * in local optionals, which are applied only once the whole line has been read. The first fault
 * ends the parse and comes back as a Failure holding the message.
 */
#include "term/TermOptions.h"

#include <unistd.h>

#include "Version.h"
#include "frontend/CommandLine.h"
#include "frontend/MachineOptions.h"
#include "frontend/Printable.h"

namespace {
// Matches the whole word and its case, so "Sixel" or an empty value gives nothing, which the
// --graphics row turns into its error. A new choice needs an entry here, and its name in that
// error and in the usage text.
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
  // The defaults are already in place, so an option that is not given leaves its field as it was
  // made.
  TermOptions options;
  MachineOptions& machine = options.machine;
  // Stays empty unless --arithmetic is given. It is kept apart from the machine because the
  // environment it has to change is copied in only near the end.
  std::optional<ArithmeticChoice> arithmetic;
  MachineOptionReader reader(machine, arithmetic, true);
  static constexpr std::string_view machineNames[] = {"--ticks", "--mode", "--adapter", "--arithmetic"};
  std::vector<OptionRow> rows = machineOptionRows(reader, machineNames);
  // The handler refers to the local options, so the rows must not be used after this function
  // returns.
  rows.push_back({"--graphics", [&options](const std::string& value) -> Result<void> {
                    auto graphics = parseGraphics(value);
                    if (!graphics)
                      return Failure{"--graphics takes auto, sixel, kitty, symbols or text, not '" +
                                     shownValue(value) + "'"};
                    options.graphics = *graphics;
                    return {};
                  }});
  std::optional<int> speed;
  rows.push_back(speedOptionRow(speed));
  // There are three outcomes: a failure, success holding false, which stops here with the options
  // as they stand, and success holding true, which goes on.
  auto run = readCommandLine(argc, argv, rows, options.showHelp, options.showVersion);
  if (!run) return Failure{run.error()};
  // An early return leaves the environment uncopied, and finish and the speed step are skipped
  // too.
  if (!*run) return options;
  // The reader is finished only after every argument has been read, so the order of the options on
  // the line does not matter to it.
  if (auto settled = reader.finish("--mode"); !settled) return Failure{settled.error()};
  if (speed) options.speed = *speed;
  // The program's DOS environment is the process's, as the headless runner
  // gives it; --arithmetic's choice replaces its 87.
  for (char** entry = environ; *entry != nullptr; ++entry) machine.environment.emplace_back(*entry);
  // This has to follow the copying loop: run earlier, it would find none of the process's entries
  // to replace, and the inherited 87 would be appended after the choice.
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
  --speed N            start at speed step N: 0 full speed (the default) to 7
                       the slowest, as Ctrl+F11 goes down them
  -h, --help           show this text and exit
  --version            show the name and version and exit
Options take --name value or --name=value; -- ends the options.

Keys: Ctrl+C is Ctrl+Break (ends the program at its next print or key read),
Ctrl+\ leaves at once, Ctrl+F11 and Ctrl+F12 slow the PC down and speed it
up again; Ctrl+Z suspends it until fg. At "ancora (s/n)?" v shows the
study's way to its end (throws, chi-square, p-value, largest deviation: its
sum and standard errors) under the chart where the terminal has the rows, s
and n still answering; else in the chart's place, the program waiting and
the arrows, PageUp, PageDown, Home and End scrolling. v, Esc or q gives the
chart back. SIGINT, SIGTERM, SIGHUP and every other signal whose default
would end the process end the program in order.

Exit status: 0 the program's own end (or Ctrl+\); 1 not a terminal, one
that cannot move its cursor (TERM=dumb), or one that could not be written;
2 a bad option; 129, 130, 143 ended by SIGHUP, SIGINT, SIGTERM; 128+N ended
by another signal N.
)";
}

// The literals are joined at compile time, so both macros must expand to string literals.
std::string termVersion() {
  return std::string("dicestudy-term (" DICESTUDY_NAME ") " DICESTUDY_VERSION "\n");
}
