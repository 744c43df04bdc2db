#pragma once
#include <cstdint>
#include <optional>

#include "frontend/SpeedControl.h"
#include "pc/IdleHost.h"
#include "pc/VirtualPc.h"
#include "web/PageBridge.h"
#include "web/WebOptions.h"

// One run of the program on the page's own thread: it gives control back to
// the browser whenever the program waits, and every few milliseconds while
// it works, taking the user's keys and drawing the screen each time.
class WebSession : public KeySource, public PcObserver, public IdleHost {
 public:
  WebSession(const WebOptions& options, SpeedControl& speed);
  // Runs the program to its end; returns its exit status.
  int run();
  // Keeps the last screen until the user asks to start again.
  void holdUntilRestart();

  void programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;
  uint32_t programRuns() override;
  void holdUntilFrame() override;

 private:
  // Takes what the user did; returns true when a key or click asks to start again.
  bool takeEvents();
  void show();
  void giveBack(page::State state, bool untilFrame);
  VirtualPc pc_;
  SpeedControl& speed_;
  std::optional<DisplayPicture> held_;
  uint64_t presses_ = 0;
  uint32_t stride_ = 64;
  double lastCheck_ = 0;
  double lastYield_ = 0;
  double longestRun_ = 0;
};
