#pragma once
#include <optional>
#include <string>
#include <vector>

#include "frontend/CountsFile.h"
#include "frontend/HeadlessOptions.h"
#include "frontend/KeyScript.h"
#include "pc/VirtualPc.h"
#include "study/Lifecycle.h"

// Types the scripted keys one at a time, only when the program waits for a
// key and none is waiting; saves the screen at each such wait and at the end.
class HeadlessRun : public KeySource, public PcObserver {
 public:
  // Takes the options (a long key script is moved, not copied).
  explicit HeadlessRun(HeadlessOptions options);
  // Runs the whole program; returns its exit status.
  int run();
  int run(const Program& program);
  // The pictures at each wait and at the end, when keepPictures is set.
  std::vector<DisplayPicture> waitPictures;
  std::optional<DisplayPicture> endPicture;
  std::optional<EndReason> endReason;
  VirtualPc& pc() { return pc_; }
  [[nodiscard]] int waits() const { return waits_; }
  // The program waited for a key after the last scripted one and was closed.
  [[nodiscard]] bool keysRanOut() const { return keysRanOut_; }
  [[nodiscard]] const std::vector<std::string>& snapshotErrors() const { return errors_; }
  // Opens the --counts file, when one is given; on a fault says why.
  bool openCounts(std::string& error);

  void programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;
  void throwsEnded() override;

 private:
  void snapshot(const std::string& name);
  void countsWritten(bool written, const std::string& error);
  HeadlessOptions options_;
  VirtualPc pc_;
  size_t next_ = 0;
  int waits_ = 0;
  bool keysRanOut_ = false;
  std::vector<std::string> errors_;
  CountsFile counts_;
};
