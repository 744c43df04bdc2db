// dicestudy-term: the program on the virtual PC, shown in the terminal it
// was started from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/CommandLine.h"
#include "signals/SignalWatch.h"
#include "term/TermApp.h"
#include "term/TermOptions.h"
#include "term/TermType.h"
#include "term/Terminal.h"

namespace {
// In the handler: the terminal as it was, then the signal's own end.
void restoreAndEnd(int number) {
  restoreTerminalFromSignal();
  endBySignal(number);
}
void restoreOnFault(int /*number*/) { restoreTerminalFromSignal(); }

// Every signal that would end the process ends the program in order (a
// second of a kind at once), a fault gives the terminal back before it
// ends it, and a resize, a stop and a continue are the loop's to answer.
SignalPlan terminalSignals() {
  SignalPlan plan;
  plan.stops = endingSignals();
  plan.second = restoreAndEnd;
  plan.notices = {SIGWINCH, SIGCONT, SIGTSTP};
  plan.faults = faultSignals();
  plan.fault = restoreOnFault;
  return plan;
}
}  // namespace

int main(int argc, char** argv) {
  auto options = parseTermOptions(argc, argv);
  if (!options) {
    reportLine("dicestudy-term", options.error());
    return 2;
  }
  if (options->showHelp || options->showVersion)
    return writeAnswer("dicestudy-term", options->showHelp ? termUsage() : termVersion());
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fputs(
        "dicestudy-term: standard input and output must be a terminal; dicestudy-headless runs the study "
        "without one\n",
        stderr);
    return 1;
  }
  // Nothing is sent to a terminal that cannot place what it is sent.
  if (auto addressable = checkCursorAddressing([](const char* name) { return std::getenv(name); });
      !addressable) {
    std::fprintf(stderr, "dicestudy-term: %s\n", addressable.error().c_str());
    return 1;
  }
  SignalWatch signals(terminalSignals());
  Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
  if (!signals.ready()) {
    std::fprintf(stderr, "dicestudy-term: cannot make a pipe\n");
    return 1;
  }
  if (auto entered = terminal.enter(); !entered) {
    std::fprintf(stderr, "dicestudy-term: %s\n", entered.error().c_str());
    return 1;
  }
  int status = 0;
  std::vector<std::string> reports;
  {
    TermApp app(*options, terminal, signals);
    status = app.run();
    terminal.leave();
    reports = app.reports();
  }
  // The normal screen is back: what the program reported stays readable.
  for (const auto& line : reports) std::fprintf(stderr, "%s\n", line.c_str());
  if (terminal.failed()) {
    std::fprintf(stderr, "dicestudy-term: %s\n", terminal.failure().c_str());
    if (status == 0) status = 1;
  }
  return status;
}
