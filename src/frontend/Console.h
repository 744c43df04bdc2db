#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "frontend/MachineOptions.h"
#include "frontend/PcKeyMap.h"
#include "frontend/Result.h"
#include "frontend/SpeedControl.h"
#include "pc/Host.h"
#include "pc/Render.h"
#include "pc/VirtualPc.h"
#include "study/Lifecycle.h"

// Which ends keep the program's last screen on show until a key: a window
// keeps an error report or a start-up message, a page keeps every end and
// starts again on a key.
enum class EndHold { errorsOnly, everyEnd };

// The half of every front end that belongs to no platform: the virtual PC
// made from the machine options, the program's end and its last screen, the
// speed steps, the keys, and the frame to show with its border and blink
// phase. A front end adds its platform: where keys come from, where the
// frame is drawn, how the program's thread is run. Nothing here starts a
// thread, opens a file or reads the clock.
//
// Threads: run() on the program's thread; everything else on the front
// end's own thread (which may be the program's, as on a page). endReason()
// and lastPicture() may be read once ended() is true, from either.
class Console {
 public:
  // The front end's host hears everything the program does; it must outlive
  // the console.
  Console(const MachineOptions& options, Host& frontEnd, EndHold hold = EndHold::errorsOnly);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  VirtualPc& pc() { return *pc_; }

  // Runs the program (the study by default) to its end on the calling
  // thread; returns its exit status.
  int run();
  int run(const Program& program);

  // The program has told of its end (it may still be giving the display back).
  [[nodiscard]] bool ended() const { return ended_.load(std::memory_order_acquire); }
  [[nodiscard]] const std::optional<EndReason>& endReason() const { return reason_; }
  // The screen as the program left it, just before it gave the display back.
  [[nodiscard]] const std::optional<DisplayPicture>& lastPicture() const { return last_; }
  // The end keeps its last screen on show (see EndHold).
  [[nodiscard]] bool holding() const;
  // Whether a key pressed while the end is held leaves it (the front end
  // then starts again or closes): any press but a repeat or a lone modifier.
  static bool keyLeavesEnd(bool repeat, bool loneModifier) { return !repeat && !loneModifier; }
  // A fresh machine from the same options, the speed step kept, for a front
  // end that starts the program again once it has ended.
  void restart();

  // A key as the front end names it, through the key map to the keyboard;
  // nothing once the end is held. Returns whether the PC got a key.
  bool press(const NamedKey& key);
  bool pressBreak();
  // As when a window is closed: the program ends at its next check.
  void requestClose() { pc_->requestClose(); }

  // The front end plays the speaker's beeps (Speaker::takeBeep), over
  // restarts too.
  void playSound();

  void slower();
  void faster();
  // "full speed" or "slowed 3/7".
  [[nodiscard]] std::string speedText() const { return speed_.describe(); }

  // Where the picture to show comes from. A front end on a thread of its
  // own asks for frames and takes them; one on the program's thread shows
  // the live picture. Once the end is held, both show the last picture.
  void requestFrame() { pc_->display.requestFrame(); }
  // Takes the frame the program published since the last, if any; true when
  // one came (it may look the same as the one shown).
  bool takeFrame();
  // Only on the program's thread (or while it is not running).
  void showLivePicture();

  // A front end that draws the text cursor itself (a page blinks it without
  // waking the program) gets frames without it, and blinks() then counts
  // the blinking characters alone.
  void leaveCursorToFrontEnd() {
    drawCursor_ = false;
    for (auto& image : rendered_) image.reset();
    blinks_.reset();
  }

  // Times are since a moment of the front end's choosing (its start).
  struct Frame {
    const RgbImage& image;  // the display at its own resolution, cursor drawn (see above)
    Rgb border;
    bool blinkVisible;
  };
  // The picture shown, rendered for this moment's blink phase.
  Frame frame(std::chrono::microseconds now);
  // Whether frame(now) would draw something else than the last frame did.
  [[nodiscard]] bool frameChanged(std::chrono::microseconds now) const;
  // Whether the picture shown looks different in the two blink phases.
  [[nodiscard]] bool blinks() const;
  // Blinking characters and the cursor: 1.875 blinks a second, as the
  // adapter counts them in frames; a phase lasts 4/15 s.
  static bool blinkVisibleAt(std::chrono::microseconds now);
  // The next moment the blink phase changes, if the picture shown blinks.
  [[nodiscard]] std::optional<std::chrono::microseconds> nextBlinkEdge(std::chrono::microseconds now) const;
  [[nodiscard]] const DisplayPicture& shown() const { return shown_; }
  // Counts the changes of the picture shown (not of its blink phase).
  [[nodiscard]] uint64_t shownSerial() const { return shownSerial_; }
  // The picture shown as a headless snapshot's PNG file keeps it (no cursor,
  // blinking characters visible), or why it cannot be encoded.
  [[nodiscard]] Result<std::string> snapshotPng() const;

 private:
  class Relay : public Host {
   public:
    Relay(Console& console, Host& frontEnd) : console_(console), frontEnd_(frontEnd) {}
    bool programWaits(bool blocking) override { return frontEnd_.programWaits(blocking); }
    uint32_t programRuns() override { return frontEnd_.programRuns(); }
    bool holdForFrame() override { return frontEnd_.holdForFrame(); }
    void framePublished() override { frontEnd_.framePublished(); }
    void throwsEnded() override { frontEnd_.throwsEnded(); }
    void programEnding(EndReason reason) override;
    void standardError(const std::string& line) override { frontEnd_.standardError(line); }

   private:
    Console& console_;
    Host& frontEnd_;
  };

  void makeMachine();
  const RgbImage& rendered(bool blinkVisible) const;
  void show(const DisplayPicture& picture);
  bool showHeldIfEnded();

  MachineOptions options_;
  Relay relay_;
  EndHold hold_;
  std::unique_ptr<VirtualPc> pc_;
  SpeedControl speed_;
  bool soundPlayed_ = false;
  // Written on the program's thread before ended_ is set, never after.
  std::optional<EndReason> reason_;
  std::optional<DisplayPicture> last_;
  std::atomic<bool> ended_{false};
  // The front end's thread only.
  DisplayPicture taken_;
  uint64_t serial_ = 0;
  DisplayPicture shown_;
  bool showingHeld_ = false;
  uint64_t shownSerial_ = 0;
  // The picture shown in each blink phase, rendered when first asked for.
  bool drawCursor_ = true;
  mutable std::array<std::optional<RgbImage>, 2> rendered_;
  mutable std::optional<bool> blinks_;
  bool drawn_ = false;  // a frame was given since shown_ last changed
  bool drawnBlink_ = true;
};
