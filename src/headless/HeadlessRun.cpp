#include "headless/HeadlessRun.h"

#include <cstdio>
#include <utility>

#include "files/WaitingIo.h"
#include "headless/Snapshot.h"

namespace {
// --arithmetic wins over the environment's 87, before the machine is made.
HeadlessOptions withArithmetic(HeadlessOptions options) {
  if (options.arithmetic) applyArithmetic(options.environment, *options.arithmetic);
  return options;
}

Host withRun(Host watch, HeadlessRun& run) {
  watch.keys = &run;
  watch.events = &run;
  return watch;
}
}  // namespace

HeadlessRun::HeadlessRun(HeadlessOptions options, Host watch, int stop)
    : options_(withArithmetic(std::move(options))),
      console_(options_, withRun(watch, *this)),
      counts_(StudyCsv::counts, waitingCountsStream(stop)),
      convergence_(StudyCsv::convergence, waitingCountsStream(stop)) {}

int HeadlessRun::run() { return console_.run(); }

int HeadlessRun::run(const Program& program) { return console_.run(program); }

void HeadlessRun::snapshot(const std::string& name, bool over) {
  if (!options_.snapshots || failed()) return;
  std::optional<StudyReport> study;
  if (auto numbers = console_.numbers())
    study = over || numbers->complete ? finishedReportOf(*numbers) : reportOf(*numbers);
  if (auto written =
          writeSnapshot(console_.livePicture(), study, *options_.snapshots, name, options_.png4By3);
      !written) {
    // A disk that took no file would take none of the rest: end the run as
    // a closed window does, with no further snapshot, as a failed counts
    // write does.
    errors_.push_back(written.error());
    console_.requestClose();
  }
}

Result<void> HeadlessRun::prepareCounts() {
  if (options_.counts && options_.convergence && sameCsvFile(*options_.counts, *options_.convergence))
    return Failure{"--convergence: " + *options_.convergence + " is the file of --counts; give each its own"};
  if (options_.counts)
    if (auto prepared = counts_.prepare(*options_.counts); !prepared) return prepared;
  if (options_.convergence)
    if (auto prepared = convergence_.prepare(*options_.convergence); !prepared) return prepared;
  return {};
}

Result<void> HeadlessRun::commitCounts() {
  if (auto committed = commitCountsFiles({&counts_, &convergence_}); !committed) return committed;
  if (counts_.isOpen()) console_.logCountsTo(counts_);
  if (convergence_.isOpen()) console_.logCountsTo(convergence_, StudyCsv::convergence);
  return {};
}

std::optional<std::string> HeadlessRun::writeFailure() const {
  // A failed counts write stops the snapshots, so a snapshot's fault can
  // only have come first.
  if (!errors_.empty()) return errors_.front();
  return console_.countsFailure();
}

bool HeadlessRun::programWaits(bool /*blocking*/) {
  ++waits_;
  char name[16];
  std::snprintf(name, sizeof name, "%03d", waits_);
  if (options_.snapshotAt == SnapshotAt::waits) snapshot(name);
  if (options_.keepPictures) waitPictures.push_back(console_.livePicture());
  if (failed()) return true;
  std::optional<PcKeyPress> next;
  if (next_ < options_.keys.size())
    next = options_.keys[next_++];
  else
    next = options_.script.next();
  if (!next) {
    keysRanOut_ = true;
    console_.requestClose();
    return true;
  }
  console_.press(*next);
  return true;
}

void HeadlessRun::programEnding(EndReason /*reason*/) { snapshot("end", true); }
