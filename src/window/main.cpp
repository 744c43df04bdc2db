// dicestudy: the program on the virtual PC, shown in a window.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"
#include "frontend/CommandLine.h"
#include "frontend/Console.h"
#include "frontend/CountsFile.h"
#include "frontend/MachineOptions.h"
#include "frontend/ProgramRunner.h"
#include "window/Beeper.h"
#include "window/DisplayLoss.h"
#include "window/VideoStart.h"
#include "window/WindowLoop.h"
#include "window/WindowSignals.h"
#include "window/WindowWake.h"

extern char** environ;

static int cannotOpenWindow(const std::string& reason) {
  std::fprintf(stderr, "dicestudy: cannot open a window (%s); dicestudy-headless runs without a display\n",
               reason.c_str());
  SDL_Quit();
  return 1;
}

static const char* const usage =
    "Usage: dicestudy [--counts FILE] [--convergence FILE] [--speed N]\n"
    "                 [--arithmetic x87|software|detect]\n"
    "       dicestudy --help | -h | --version\n"
    "\n"
    "The dice study in a window: a virtual PC with a VGA adapter, DOS 5.0 and\n"
    "640 KiB runs the program on the real clock.\n"
    "\n"
    "Options:\n"
    "  --counts FILE      write each study's counts, expected counts and\n"
    "                     chi-square to FILE as CSV (- for standard output)\n"
    "                     when its throws end\n"
    "  --convergence FILE\n"
    "                     write each study's way to its end (its counts at\n"
    "                     10, 20, 50, ... throws) to FILE as CSV (- for\n"
    "                     standard output); not the file of --counts\n"
    "  --speed N          start at speed step N: 0 full speed (the default) to\n"
    "                     7 the slowest, as Ctrl+F11 goes down them; kept\n"
    "                     across studies\n"
    "  --arithmetic KIND  x87 (the host's unit), software, or detect (the x87\n"
    "                     unit where the host has one); wins over 87 below\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the name and version and exit\n"
    "\n"
    "Keys of the window: Alt+Enter full screen on and off, Ctrl+F11 slower,\n"
    "Ctrl+F12 faster, PrintScreen saves the screen as a PNG in the current\n"
    "folder, Ctrl+Break stops the program.\n"
    "\n"
    "Environment: 87=T or Y uses the host's x87 unit, 87=F software arithmetic;\n"
    "any other value, or none, uses the x87 unit where the host has one.\n"
    "CGASNOWCHK=T makes 80-column text wait for the retrace, F turns it off.\n"
    "\n"
    "SIGINT, SIGTERM and SIGHUP close the window as its close button does;\n"
    "the exit status is then 130, 143 or 129.\n"
    "\n"
    "Without a display it exits with status 1; dicestudy-headless runs the\n"
    "study without one. A display lost while the window is open (the X\n"
    "server gone, the window destroyed) closes it as its close button does,\n"
    "with one line and status 1.\n";

namespace {
// What the command line chose to run with.
struct WindowOptions {
  std::optional<std::string> counts;
  std::optional<std::string> convergence;
  std::optional<ArithmeticChoice> arithmetic;
  std::optional<int> speed;
};
}  // namespace

// Returns the exit status when the arguments ask for something other than
// the study or are wrong, or -1 to run it as `options` say. Writes nothing
// but the answer.
static int answerArguments(int argc, char** argv, WindowOptions& options) {
  // The window's machine is fixed (a VGA adapter in mode 3): of the machine
  // options it takes only --arithmetic.
  MachineOptions fixed;
  MachineOptionReader reader(fixed, options.arithmetic, true);
  static constexpr std::string_view machineNames[] = {"--arithmetic"};
  std::vector<OptionRow> rows = machineOptionRows(reader, machineNames);
  rows.push_back(countsOptionRow(options.counts));
  rows.push_back(convergenceOptionRow(options.convergence));
  rows.push_back(speedOptionRow(options.speed));
  auto ask = readCommandLine(argc, argv, rows);
  if (!ask) {
    reportLine("dicestudy", ask.error());
    return 2;
  }
  if (*ask == CommandAsk::help) return writeAnswer("dicestudy", usage);
  if (*ask == CommandAsk::version)
    return writeAnswer("dicestudy", std::string(DICESTUDY_NAME) + " " + DICESTUDY_VERSION + "\n");
  return -1;
}

int main(int argc, char** argv) {
  // A reader of standard output or error that has gone away does not end
  // the program: the write fails and the program goes on.
  std::signal(SIGPIPE, SIG_IGN);
  // The program's own handlers end it in order (WindowSignals); SDL's would
  // take SIGINT and SIGTERM for a plain quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  WindowOptions options;
  if (int answered = answerArguments(argc, argv, options); answered >= 0) return answered;
  if (options.counts && options.convergence && sameCsvFile(*options.counts, *options.convergence)) {
    reportLine("dicestudy",
               "--convergence: " + *options.convergence + " is the file of --counts; give each its own");
    return 2;
  }
  if (auto video = startVideo(); !video) return cannotOpenWindow(video.error());
  // On X11 the window's surface goes straight to the server as shared
  // memory; drawn through OpenGL instead, every blink of the cursor would
  // cost a whole frame of a software GL.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && std::string_view(driver) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("dicestudy", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024,
                                        768, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return cannotOpenWindow(SDL_GetError());
  if (SDL_GetWindowSurface(window) == nullptr) {
    std::string error = SDL_GetError();
    SDL_DestroyWindow(window);
    return cannotOpenWindow(error);
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // Made only once the window stands, and only once both files have been
  // checked, so that a refusal to start leaves every file as it was.
  CountsFile counts;
  CountsFile convergence(StudyCsv::convergence);
  Result<void> opened;
  for (auto [file, path] :
       {std::pair{&counts, &options.counts}, std::pair{&convergence, &options.convergence}})
    if (opened && *path) opened = file->prepare(**path);
  if (opened) opened = commitCountsFiles({&counts, &convergence});
  if (!opened) {
    std::fprintf(stderr, "dicestudy: %s\n", opened.error().c_str());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 2;
  }
  // From here a lost display is noted, not Xlib's to report and exit on.
  DisplayLoss loss(window);

  int status = 0;
  {
    // A VGA adapter, DOS 5.0 and 640 KiB, on the real clock.
    MachineOptions machine;
    for (char** entry = environ; *entry != nullptr; ++entry) machine.environment.emplace_back(*entry);
    if (options.arithmetic) applyArithmetic(machine.environment, *options.arithmetic);
    // Each published frame wakes the window's thread.
    WindowWake wake;
    // The console takes its first picture before the program owns the display.
    Console console(machine, {.frames = &wake}, EndHold::errorsOnly);
    if (counts.isOpen()) console.logCountsTo(counts);
    if (convergence.isOpen()) console.logCountsTo(convergence, StudyCsv::convergence);
    if (options.speed) console.setSpeedStep(*options.speed);
    console.playSound();
    Beeper beeper;
    // A stop signal is the close button: a quit event, which the loop
    // answers as it does the button's (also on the kept error screen).
    WindowSignals signals([&wake] {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      wake.wake();
    });
    ProgramRunner runner(console, [&wake] { wake.wake(); });
    WindowLoop loop(window, console, runner, beeper, wake, loss);
    loop.run();
    status = signals.exitStatus(runner.closeAndWait("the window was closed"));
    // The study under way has written its rows as for a close; the status
    // is that of a window that cannot be shown.
    if (auto why = loss.why()) {
      reportLine("dicestudy", "the display was lost (" + *why + ")");
      status = 1;
    }
    // Counts that could not be written ended the run, as the headless
    // runner's do, with status 1.
    if (auto failure = console.countsFailure()) {
      std::fprintf(stderr, "dicestudy: %s\n", failure->c_str());
      status = 1;
    }
  }
  // What is left of a lost display is not touched: SDL's teardown would
  // give Xlib back its own report of the faults, and an exit.
  if (loss.lost()) return status;
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
