// dicestudy-headless: the whole program on the virtual PC with no window.
#include <cstdio>
#include <string>

#include "frontend/HeadlessRun.h"
#include "frontend/SignalStop.h"
#include "frontend/SnapshotFiles.h"

extern char** environ;

int main(int argc, char** argv) {
  std::string error;
  auto options = parseHeadlessOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "dicestudy-headless: %s\n", error.c_str());
    return 2;
  }
  if (options->showHelp || options->showVersion) {
    std::string text = options->showHelp ? headlessUsage() : headlessVersion();
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options->snapshots && !prepareSnapshotFolder(*options->snapshots, error)) {
    std::fprintf(stderr, "dicestudy-headless: %s\n", error.c_str());
    return 2;
  }
  for (char** entry = environ; *entry != nullptr; ++entry) options->environment.emplace_back(*entry);
  HeadlessRun run(*options);
  int status = 0;
  int signal = 0;
  {
    SignalStop stop(run.pc());
    status = run.run();
    signal = stop.received();
  }
  if (!run.snapshotErrors().empty()) {
    std::fprintf(stderr, "dicestudy-headless: %s\n", run.snapshotErrors().front().c_str());
    return 1;
  }
  // Ended by a signal: the shell's usual status for it.
  if (signal != 0 && run.endReason == EndReason::closed) return 128 + signal;
  if (run.keysRanOut() && !options->keysGiven)
    std::fputs(
        "dicestudy-headless: no keys given (--keys or --keys-file), so the program ended at its first key "
        "wait; see --help\n",
        stderr);
  return status;
}
