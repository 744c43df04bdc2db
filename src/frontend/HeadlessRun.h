#pragma once
#include <optional>
#include <string>
#include <vector>

#include "frontend/KeyScript.h"
#include "pc/VirtualPc.h"
#include "runtime/Lifecycle.h"

struct HeadlessOptions {
  std::vector<ScriptedKey> keys;
  std::optional<uint32_t> ticks;
  int mode = -1;  // -1: the adapter's usual text mode
  AdapterKind adapter = AdapterKind::vga;
  uint8_t dosMajor = 5;
  uint8_t dosMinor = 0;
  uint32_t memoryKiB = 640;
  std::optional<std::string> snapshots;
  std::vector<std::string> environment;
  // Keep every snapshot's picture in memory too (for tests).
  bool keepPictures = false;
};

// Parses the command line; on a fault returns nothing and says why.
std::optional<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv, std::string& error);

// Types the scripted keys one at a time, only when the program waits for a
// key and none is waiting; saves the screen at each such wait and at the end.
class HeadlessRun : public KeySource, public PcObserver {
 public:
  explicit HeadlessRun(const HeadlessOptions& options);
  // Runs the whole program; returns its exit status.
  int run();
  int run(const Program& program);
  // The pictures at each wait and at the end, when keepPictures is set.
  std::vector<DisplayPicture> waitPictures;
  std::optional<DisplayPicture> endPicture;
  std::optional<EndReason> endReason;
  VirtualPc& pc() { return pc_; }
  [[nodiscard]] int waits() const { return waits_; }
  [[nodiscard]] const std::vector<std::string>& snapshotErrors() const { return errors_; }

  void programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;

 private:
  void snapshot(const std::string& name);
  HeadlessOptions options_;
  VirtualPc pc_;
  size_t next_ = 0;
  int waits_ = 0;
  std::vector<std::string> errors_;
};
