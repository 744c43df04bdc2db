#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/CountsLog.h"
#include "frontend/KeyScript.h"
#include "frontend/SpeedControl.h"
#include "pc/IdleHost.h"
#include "pc/VirtualPc.h"
#include "study/StudyNumbers.h"
#include "web/PageBridge.h"
#include "web/WebOptions.h"

// One run of the program on the page's own thread: it gives control back to
// the browser whenever the program waits, and every few milliseconds while
// it works, taking the user's keys and drawing the screen each time. The
// keys of ?keys= come first, each when the program waits and none is
// waiting, as the headless runner types them.
class WebSession : public KeySource, public PcObserver, public IdleHost {
 public:
  WebSession(const WebOptions& options, SpeedControl& speed);
  // Runs the program to its end; returns its exit status.
  int run();
  // Keeps the last screen until the user asks to start again.
  void holdUntilRestart();

  void programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;
  void throwsEnded() override;
  uint32_t programRuns() override;
  void holdUntilFrame() override;

 private:
  // Takes what the user did; returns true when a key or click asks to start again.
  bool takeEvents();
  // Draws the picture unless the canvas already shows it in this blink phase.
  void show();
  // The picture and, when they changed, the study's numbers.
  void present();
  void showNumbers();
  [[nodiscard]] bool scripting() const { return nextKey_.has_value(); }
  void giveBack(page::State state, bool untilFrame);
  // Sleeps until the user does something or the blink phase turns, if the
  // picture shown blinks.
  void sleep(page::State state);
  VirtualPc pc_;
  SpeedControl& speed_;
  CheckedKeyScript keys_;
  std::optional<ScriptedKey> nextKey_;
  // The CSV of this run's studies, as dicestudy-headless --counts writes it.
  CountsLog counts_;
  std::string csv_ = CountsLog::header();
  // What the numbers panel was last sent: nothing yet, no study, a study.
  bool numbersSent_ = false;
  std::optional<StudyNumbers> numbersShown_;
  std::optional<DisplayPicture> held_;
  // What the canvas shows: the picture, its blink phase, and whether the two
  // phases differ (nullopt until asked).
  std::optional<DisplayPicture> drawn_;
  bool drawnBlink_ = false;
  std::optional<bool> drawnBlinks_;
  std::string drawnText_;
  uint64_t presses_ = 0;
  uint32_t stride_ = 64;
  double lastCheck_ = 0;
  double lastYield_ = 0;
  double longestRun_ = 0;
};
