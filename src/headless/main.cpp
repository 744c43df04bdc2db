// dicestudy-headless: the whole program on the virtual PC with no window.

#include <cstdio>
#include <optional>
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
  // Made once the options are read; it outlives the stop, whose watcher
  // may close it.
  std::optional<HeadlessRun> run;
  // In place before anything is read or written, so a signal at any moment
  // ends the run in order and leaves no temporary file behind. It takes
  // SIGPIPE too, but not the one a write to a pipe whose reader has gone
  // brings: that write fails, and the run's status and snapshots stand.
  SignalStop stop;
  auto options = parseHeadlessOptions(argc, argv);
  // A signal while the key script was still coming: nothing was written.
  if (stop.received() != 0) return stop.exitStatus(0);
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
  run.emplace(std::move(*options), Host{}, stop.descriptor());
  stop.closeOnStop(run->console());
  // Each check that may refuse comes before the earlier run's snapshots are
  // removed, and a refused run takes away the folder it made.
  std::string made;
  if (snapshots) {
    if (auto checked = checkSnapshotFolder(*snapshots, made); !checked) {
      report(checked.error());
      return 2;
    }
  }
  // A counts file still waiting for its reader when a signal came is let
  // go: the run then ends at once, with its end snapshot.
  if (auto prepared = run->prepareCounts(); !prepared && stop.received() == 0) {
    if (snapshots) unmakeSnapshotFolder(*snapshots, made);
    report(prepared.error());
    return 2;
  }
  if (snapshots) {
    if (auto cleared = clearEarlierSnapshots(*snapshots); !cleared) {
      report(cleared.error());
      return 2;
    }
  }
  // Only now are the counts files made or emptied: all that could refuse
  // the run has passed but a disk too full for a header.
  if (auto committed = run->commitCounts(); !committed) {
    if (snapshots) unmakeSnapshotFolder(*snapshots, made);
    report(committed.error());
    return 2;
  }
  int status = run->run();
  int signal = stop.received();
  if (auto failure = run->writeFailure()) {
    report(*failure);
    return 1;
  }
  // Ended by a signal: the shell's usual status for it.
  if (signal != 0 && run->endReason() == EndReason::closed) return 128 + signal;
  if (run->keysRanOut() && !keysGiven)
    report("no keys given (--keys or --keys-file), so the program ended at its first key wait; see --help");
  return status;
}
