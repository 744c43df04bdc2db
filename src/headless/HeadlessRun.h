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
// A test may derive from it to watch more of the run (each call as Host says).
class HeadlessRun : public Host {
 public:
  // Takes the options (a long key script is moved, not copied). `stop`
  // turns readable when a signal ends the run: the counts file waits for
  // a slow reader only until then (SignalStop::descriptor(); -1: none).
  explicit HeadlessRun(HeadlessOptions options, int stop = -1);
  // Runs the whole program; returns its exit status.
  int run();
  int run(const Program& program);
  // The pictures at each wait, when keepPictures is set.
  std::vector<DisplayPicture> waitPictures;
  // The screen and the reason of the end, once the program has ended.
  [[nodiscard]] const std::optional<DisplayPicture>& endPicture() const { return console_.lastPicture(); }
  [[nodiscard]] const std::optional<EndReason>& endReason() const { return console_.endReason(); }
  VirtualPc& pc() { return console_.pc(); }
  [[nodiscard]] int waits() const { return waits_; }
  // The program waited for a key after the last scripted one and was closed.
  [[nodiscard]] bool keysRanOut() const { return keysRanOut_; }
  [[nodiscard]] const std::vector<std::string>& snapshotErrors() const { return errors_; }
  // Opens the --counts file, when one is given; on a fault says why.
  Result<void> openCounts();

  bool programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;
  void throwsEnded() override;

 private:
  void snapshot(const std::string& name);
  void countsWritten(const Result<void>& written);
  HeadlessOptions options_;
  Console console_;
  size_t next_ = 0;
  int waits_ = 0;
  bool keysRanOut_ = false;
  std::vector<std::string> errors_;
  CountsFile counts_;
};
