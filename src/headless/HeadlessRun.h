#pragma once
#include <optional>
#include <string>
#include <vector>

#include "frontend/Console.h"
#include "frontend/CountsFile.h"
#include "headless/HeadlessOptions.h"
#include "pc/Host.h"
#include "study/Lifecycle.h"

// Types the scripted keys one at a time, only when the program waits for a
// key and none is waiting; saves the screen at each such wait and at the end.
// A test may derive from it to watch more of the run, and give the concerns
// it watches besides (each call as pc/Host.h says).
class HeadlessRun : public KeyWaits, public ProgramEvents {
 public:
  // Takes the options (a long key script is moved, not copied); `watch`
  // adds a test's handlers of the concerns the run leaves to the defaults.
  // `stop` turns readable when a signal ends the run: the counts files wait
  // for a slow reader only until then (SignalStop::descriptor(); -1: none).
  explicit HeadlessRun(HeadlessOptions options, Host watch = {}, int stop = -1);
  // Runs the whole program; returns its exit status.
  int run();
  int run(const Program& program);
  // The pictures at each wait, when keepPictures is set.
  std::vector<DisplayPicture> waitPictures;
  // The screen and the reason of the end, once the program has ended.
  [[nodiscard]] const std::optional<DisplayPicture>& endPicture() const { return console_.lastPicture(); }
  [[nodiscard]] const std::optional<EndReason>& endReason() const { return console_.endReason(); }
  Console& console() { return console_; }
  // As a closed window: the program ends at its next check.
  void requestClose() { console_.requestClose(); }
  [[nodiscard]] int waits() const { return waits_; }
  // The program waited for a key after the last scripted one and was closed.
  [[nodiscard]] bool keysRanOut() const { return keysRanOut_; }
  // Why a snapshot or the counts could not be written, the first fault
  // first; nothing when all were.
  [[nodiscard]] std::optional<std::string> writeFailure() const;
  // Checks the --counts and --convergence files, those given, changing
  // nothing on disk (CountsFile::prepare); on a fault (one file for both
  // among them) says why.
  Result<void> prepareCounts();
  // Then makes or empties them and has the console write there; on a fault
  // says why and leaves no file made.
  Result<void> commitCounts();

  bool programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;

 private:
  // `over`: the study's throws have ended or stopped, so its way is known.
  void snapshot(const std::string& name, bool over = false);
  [[nodiscard]] bool failed() const { return !errors_.empty() || console_.countsFailure(); }
  HeadlessOptions options_;
  Console console_;
  size_t next_ = 0;
  int waits_ = 0;
  bool keysRanOut_ = false;
  std::vector<std::string> errors_;
  CountsFile counts_;
  CountsFile convergence_;
};
