/*
 * Runs the study program on a virtual PC with no window, serving as its key source and its
 * observer. The constructor sets up the PC and registers this object; after that the work is done
 * in callbacks: programWaits saves the screen and presses one key, and programEnding saves the
 * last screen and any remaining rows. openCounts has to come before run, or no rows are written.
 * The first entry in errors_ stops further snapshots and keys and asks the PC to close.
 */
#include "frontend/HeadlessRun.h"

#include <cstdio>
#include <utility>

#include "frontend/Snapshot.h"
#include "study/Driver.h"
#include "study/Lifecycle.h"
#include "study/StudyNumbers.h"

HeadlessRun::HeadlessRun(HeadlessOptions given) : options_(std::move(given)) {
  // given has been moved from, so everything below reads the member.
  const HeadlessOptions& options = options_;
  pc_.display.picture.adapter = options.adapter;
  pc_.display.setMode(static_cast<uint8_t>(options.mode));
  pc_.display.picture.egaPaletteStandard = true;
  if (options.ticks) pc_.clock.standStill(*options.ticks);
  pc_.dos.majorVersion = options.dosMajor;
  pc_.dos.minorVersion = options.dosMinor;
  pc_.dos.freeMemoryKiB = options.memoryKiB;
  pc_.dos.environment = options.environment;
  if (options.arithmetic) applyArithmetic(pc_.dos.environment, *options.arithmetic);
  pc_.keyboard.setSource(this);
  pc_.observer = this;
}

int HeadlessRun::run() { return run(dicestudyProgram()); }

int HeadlessRun::run(const Program& program) { return startUp(pc_, program); }

void HeadlessRun::snapshot(const std::string& name) {
  if (!options_.snapshots || !errors_.empty()) return;
  std::string error;
  std::optional<StudyReport> study;
  if (auto numbers = studyNumbers()) study = reportOf(*numbers);
  if (!writeSnapshot(pc_.display.picture, study, *options_.snapshots, name, error)) {
    // A disk that took no file would take none of the rest: end the run as
    // a closed window does, with no further snapshot.
    errors_.push_back(error);
    pc_.requestClose();
  }
}

bool HeadlessRun::openCounts(std::string& error) {
  return !options_.counts || counts_.open(*options_.counts, error);
}

void HeadlessRun::countsWritten(bool written, const std::string& error) {
  if (written) return;
  // As for a snapshot: the run ends as a closed window does.
  errors_.push_back(error);
  pc_.requestClose();
}

void HeadlessRun::throwsEnded() {
  std::string error;
  countsWritten(counts_.throwsEnded(error), error);
}

// The screen is saved before the key is pressed, so snapshot 001 shows what the first key answers.
void HeadlessRun::programWaits(bool /*blocking*/) {
  ++waits_;
  char name[16];
  std::snprintf(name, sizeof name, "%03d", waits_);
  if (options_.snapshotAt == SnapshotAt::waits) snapshot(name);
  if (options_.keepPictures) waitPictures.push_back(pc_.display.picture);
  // A failed snapshot has already asked for the close, so no key is used up.
  if (!errors_.empty()) return;
  std::optional<ScriptedKey> next;
  if (next_ < options_.keys.size())
    next = options_.keys[next_++];
  else
    next = options_.script.next();
  if (!next) {
    keysRanOut_ = true;
    pc_.requestClose();
    return;
  }
  const ScriptedKey& key = *next;
  pc_.keyboard.press(key.key, key.shift);
}

void HeadlessRun::programEnding(EndReason reason) {
  endReason = reason;
  if (options_.keepPictures) endPicture = pc_.display.picture;
  // Comes before the counts: an error from them would suppress this snapshot.
  snapshot("end");
  std::string error;
  countsWritten(counts_.programEnding(error), error);
}
