// dicestudy-headless: the whole program on the virtual PC with no window.

#include <csignal>
#include <cstdio>
#include <string>

#include "frontend/CommandLine.h"
#include "headless/FileClashes.h"
#include "headless/HeadlessRun.h"
#include "headless/SignalStop.h"
#include "headless/SnapshotFiles.h"

extern char** environ;

namespace {
// One line on standard error, whatever bytes the message quotes.
void report(const std::string& message) { reportLine("dicestudy-headless", message); }
}  // namespace

int main(int argc, char** argv) {
  // A reader of standard output or error that has gone away does not end
  // the run: the write fails, and the run's status and snapshots stand.
  std::signal(SIGPIPE, SIG_IGN);
  auto options = parseHeadlessOptions(argc, argv);
  if (!options) {
    report(options.error());
    return 2;
  }
  if (options->showHelp || options->showVersion)
    return writeAnswer("dicestudy-headless", options->showHelp ? headlessUsage() : headlessVersion());
  for (char** entry = environ; *entry != nullptr; ++entry) options->environment.emplace_back(*entry);
  // Files that would undo one another are refused before any is touched.
  if (auto clash = checkFileClashes(*options); !clash) {
    report(clash.error());
    return 2;
  }
  bool keysGiven = options->keysGiven;
  auto snapshots = options->snapshots;
  HeadlessRun run(std::move(*options));
  int status = 0;
  int signal = 0;
  {
    // In place before the folder is probed, so a signal at any moment
    // leaves no temporary file behind.
    SignalStop stop([&run](int) { run.requestClose(); });
    // Each check that may refuse comes before the earlier run's snapshots
    // are removed, and a refused run takes away the folder it made.
    std::string made;
    if (snapshots) {
      if (auto checked = checkSnapshotFolder(*snapshots, made); !checked) {
        report(checked.error());
        return 2;
      }
    }
    if (auto opened = run.openCounts(); !opened) {
      if (snapshots) unmakeSnapshotFolder(*snapshots, made);
      report(opened.error());
      return 2;
    }
    if (snapshots) {
      if (auto cleared = clearEarlierSnapshots(*snapshots); !cleared) {
        report(cleared.error());
        return 2;
      }
    }
    status = run.run();
    signal = stop.received();
  }
  if (auto failure = run.writeFailure()) {
    report(*failure);
    return 1;
  }
  // Ended by a signal: the shell's usual status for it.
  if (signal != 0 && run.endReason() == EndReason::closed) return 128 + signal;
  if (run.keysRanOut() && !keysGiven)
    report("no keys given (--keys or --keys-file), so the program ended at its first key wait; see --help");
  return status;
}
