#include "headless/HeadlessRun.h"

#include <cstdio>
#include <utility>

#include "files/WaitingIo.h"
#include "headless/Snapshot.h"
#include "study/StudyNumbers.h"

namespace {
// --arithmetic wins over the environment's 87, before the machine is made.
HeadlessOptions withArithmetic(HeadlessOptions options) {
  if (options.arithmetic) applyArithmetic(options.environment, *options.arithmetic);
  return options;
}
}  // namespace

HeadlessRun::HeadlessRun(HeadlessOptions options, int stop)
    : options_(withArithmetic(std::move(options))),
      console_(options_, *this),
      counts_(waitingCountsOutput(stop)) {}

int HeadlessRun::run() { return console_.run(); }

int HeadlessRun::run(const Program& program) { return console_.run(program); }

void HeadlessRun::snapshot(const std::string& name) {
  if (!options_.snapshots || !errors_.empty()) return;
  std::optional<StudyReport> study;
  if (auto numbers = studyNumbers()) study = reportOf(*numbers);
  if (auto written = writeSnapshot(pc().display.picture, study, *options_.snapshots, name); !written) {
    // A disk that took no file would take none of the rest: end the run as
    // a closed window does, with no further snapshot.
    errors_.push_back(written.error());
    pc().requestClose();
  }
}

Result<void> HeadlessRun::openCounts() {
  if (!options_.counts) return {};
  return counts_.open(*options_.counts);
}

void HeadlessRun::countsWritten(const Result<void>& written) {
  if (written) return;
  // As for a snapshot: the run ends as a closed window does.
  errors_.push_back(written.error());
  pc().requestClose();
}

void HeadlessRun::throwsEnded() { countsWritten(counts_.throwsEnded()); }

bool HeadlessRun::programWaits(bool /*blocking*/) {
  ++waits_;
  char name[16];
  std::snprintf(name, sizeof name, "%03d", waits_);
  if (options_.snapshotAt == SnapshotAt::waits) snapshot(name);
  if (options_.keepPictures) waitPictures.push_back(pc().display.picture);
  if (!errors_.empty()) return true;
  std::optional<PcKeyPress> next;
  if (next_ < options_.keys.size())
    next = options_.keys[next_++];
  else
    next = options_.script.next();
  if (!next) {
    keysRanOut_ = true;
    pc().requestClose();
    return true;
  }
  pc().keyboard.press(next->key, next->shift);
  return true;
}

void HeadlessRun::programEnding(EndReason /*reason*/) {
  snapshot("end");
  countsWritten(counts_.programEnding());
}
