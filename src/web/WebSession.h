#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/Console.h"
#include "frontend/CountsLog.h"
#include "frontend/KeyScript.h"
#include "pc/Host.h"
#include "study/StudyNumbers.h"
#include "web/PageBridge.h"
#include "web/WebOptions.h"

// The program on the page's own thread: it gives control back to the
// browser whenever the program waits, and every few milliseconds while it
// works, taking the user's keys and drawing the screen each time. Every end
// keeps the last screen until a key or a click starts the program again.
// The keys of ?keys= come first in the first run, each when the program
// waits and none is waiting, as the headless runner types them.
class WebSession : public KeyWaits, public ProgramPacing, public ProgramEvents, public ErrorLines {
 public:
  explicit WebSession(const WebOptions& options);
  // Runs the program, holds its end, and starts it again, for as long as
  // the page is open.
  [[noreturn]] void runForever();

  bool programWaits(bool blocking) override;
  void programEnding(EndReason reason) override;
  uint32_t programRuns() override;
  bool holdForFrame() override;
  void standardError(const std::string& line) override;

 private:
  void holdEnd();
  // Takes what the user did, a key or click at a held end leaving it.
  void takeEvents();
  // Draws the picture unless the canvas already shows it in this blink phase.
  void show();
  // The picture and, when they changed, the study's numbers.
  void present();
  void showNumbers();
  [[nodiscard]] bool scripting() const { return nextKey_.has_value(); }
  void giveBack(page::State state, bool untilFrame);
  // Notes how long the program ran since it last gave control back.
  void noteRun();
  // Sleeps until the user does something or the blink phase turns, if the
  // picture shown blinks.
  void sleep(page::State state);
  Console console_;
  CheckedKeyScript keys_;
  std::optional<PcKeyPress> nextKey_;
  // The CSV of this run's studies, as dicestudy-headless --counts writes it.
  CountsText csv_;
  // And as --convergence writes it.
  CountsText convergenceCsv_{StudyCsv::convergence};
  // The program is ending: a study stopped in its throws is over, and its
  // way is worked out once, for the panel.
  bool ending_ = false;
  bool overShown_ = false;
  // What the numbers panel was last sent: nothing yet, no study, a study.
  bool numbersSent_ = false;
  std::optional<StudyNumbers> numbersShown_;
  // The studies of the page's earlier runs: a study is named to the page
  // by its place among all of them, so that no two runs' studies share one.
  uint64_t studiesBefore_ = 0;
  [[nodiscard]] uint64_t pageStudy() const { return studiesBefore_ + console_.study(); }
  // The picture whose words the page was last told.
  uint64_t toldSerial_ = 0;
  bool toldTextMode_ = false;
  std::string toldText_;
  uint64_t toldStudy_ = 0;
  uint64_t presses_ = 0;
  uint32_t stride_ = 64;
  double lastCheck_ = 0;
  double lastYield_ = 0;
  double longestRun_ = 0;
};
