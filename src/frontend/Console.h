#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/CountsLog.h"
#include "frontend/MachineOptions.h"
#include "frontend/PcKeyMap.h"
#include "frontend/Result.h"
#include "frontend/SpeedControl.h"
#include "pc/Host.h"
#include "pc/Render.h"
#include "pc/VirtualPc.h"
#include "study/Lifecycle.h"
#include "study/StudyNumbers.h"

// Which ends keep the program's last screen on show until a key: a window
// keeps an error report or a start-up message, a page keeps every end and
// starts again on a key.
enum class EndHold { errorsOnly, everyEnd };

// The half of every front end that belongs to no platform: the virtual PC
// made from the machine options, the program's end and its last screen (held
// until the user leaves it), the speed steps, the keys, the beeps, the
// study's numbers and their counts log, and the frame to show with its border
// and blink phase, asked for at most once a refresh. A front end adds its
// platform: where keys come from, where the frame is drawn, how the
// program's thread is run. Nothing here starts a thread, opens a file or
// reads the clock.
//
// Threads: run() and what says "program's thread" on the program's thread;
// everything else on the front end's own thread (which may be the program's,
// as on a page). endReason() and lastPicture() may be read once ended() is
// true, from either.
class Console : private ProgramEvents {
 public:
  // The front end's handlers, a concern each (pc/Host.h), which must outlive
  // the console. Its events come after the console's own: the end is kept
  // when it hears of it.
  Console(const MachineOptions& options, const Host& frontEnd, EndHold hold = EndHold::errorsOnly);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The machine itself, for the kit and its tests; a front end needs none.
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
  // The start-up check's message, the first row of the last screen in
  // UTF-8 without its trailing spaces; nothing for any other end.
  [[nodiscard]] std::optional<std::string> startUpMessage() const;

  // The held end (see EndHold): the last screen stays on show from the end
  // until the user leaves it.
  [[nodiscard]] bool holding() const { return endHeld() && !endLeft_; }
  // A key the front end got while the end is held leaves it (the front end
  // then starts again or closes) unless it is a repeat or a lone modifier.
  // Returns whether it left.
  bool keyAtEnd(bool repeat, bool loneModifier);
  static bool keyLeavesEnd(bool repeat, bool loneModifier) { return !repeat && !loneModifier; }
  // The user left the held end otherwise (closed the window, clicked).
  void leaveEnd() { endLeft_ = true; }
  // The program has ended and nothing of it is left to show.
  [[nodiscard]] bool over() const { return ended() && !holding(); }
  // A fresh machine from the same options, the speed step kept, for a front
  // end that starts the program again once it has ended.
  void restart();

  // A key as the front end names it, through the key map to the keyboard;
  // nothing once the end is held. Returns whether the PC got a key.
  bool press(const NamedKey& key);
  // A key of the PC's own codes, as a key script gives it; the same rule.
  bool press(const PcKeyPress& key);
  bool pressBreak();
  // A key is in the keyboard's buffer, not yet read by the program.
  [[nodiscard]] bool keyWaiting() const { return pc_->keyboard.hasKey(); }
  // As when a window is closed: the program ends at its next check.
  void requestClose() { pc_->requestClose(); }
  [[nodiscard]] bool closeRequested() const { return pc_->closeRequested.load(); }

  // The front end plays the speaker's beeps, over restarts too: it takes
  // each (true while one came) and says when the sound output will have
  // played what it took.
  void playSound();
  bool takeBeep(Beep& beep) { return pc_->speaker.takeBeep(beep); }
  void beepsSoundUntil(std::chrono::steady_clock::time_point end) { pc_->speaker.playingUntil(end); }

  // The study's numbers now: read on the program's thread, or between the
  // program's statements; nothing before a study.
  [[nodiscard]] std::optional<StudyNumbers> numbers() const;
  // Which study of this run the program is in, from 1 (0 before the
  // first), read as numbers() is: the chart's, before its numbers begin.
  [[nodiscard]] uint64_t study() const { return studyOfRun(); }
  // Each study's rows of the counts log (or of its way there, `kind`) go
  // to `output` (whose header is written), from the next study on. A write
  // that fails ends the run as a closed window does, and nothing more is
  // written; countsFailure() then says why, for the front end to report
  // (exit status 1).
  // Given again, an output starts its log afresh.
  void logCountsTo(CountsOutput& output, StudyCsv kind = StudyCsv::counts);
  [[nodiscard]] const std::optional<std::string>& countsFailure() const { return countsFailure_; }
  // The picture as the program has it now. Only on the program's thread.
  [[nodiscard]] const DisplayPicture& livePicture() const { return pc_->display.picture; }

  void slower();
  void faster();
  // A speed step chosen at start (0 full speed to 7 the slowest), kept
  // like the others across studies and restarts.
  void setSpeedStep(int step);
  // "full speed" or "slowed 3/7".
  [[nodiscard]] std::string speedText() const { return speed_.describe(); }

  // Where the picture to show comes from. A front end on a thread of its
  // own calls step() from its loop, which asks for a frame at most once a
  // refresh period and takes it when it comes, and sleeps until nextWake();
  // one on the program's thread shows the live picture. Once the end is
  // held, both show the last picture. Times are since a moment of the front
  // end's choosing (its start). Returns whether frame(now) would draw
  // something else than the last frame did.
  bool step(std::chrono::microseconds now, std::chrono::microseconds refresh);
  // The next moment step() has something to do without an event: a frame to
  // ask for, a blink edge; nothing when neither comes.
  [[nodiscard]] std::optional<std::chrono::microseconds> nextWake(std::chrono::microseconds now,
                                                                  std::chrono::microseconds refresh) const;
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
  // The same picture stretched to 4:3 (as --png-scale 4:3 writes it).
  [[nodiscard]] Result<std::string> snapshotPng4By3() const;

 private:
  void throwsEnded() override;
  void programEnding(EndReason reason) override;
  void logCounts(CountsOutput& output, const std::string& rows);
  [[nodiscard]] bool endHeld() const;
  void makeMachine();
  const RgbImage& rendered(bool blinkVisible) const;
  void show(const DisplayPicture& picture);
  bool showHeldIfEnded();

  MachineOptions options_;
  Host frontEnd_;
  Host machineHost_;
  EndHold hold_;
  std::unique_ptr<VirtualPc> pc_;
  SpeedControl speed_;
  bool soundPlayed_ = false;
  // Written on the program's thread before ended_ is set, never after.
  std::optional<EndReason> reason_;
  std::optional<DisplayPicture> last_;
  std::atomic<bool> ended_{false};
  struct LogTo {
    StudyCsv kind;
    CountsLog log;
    CountsOutput* output;
  };
  std::vector<LogTo> logs_;
  std::optional<std::string> countsFailure_;
  // The front end's thread only.
  bool endLeft_ = false;
  bool frameAsked_ = false;                             // asked for and not yet come
  std::optional<std::chrono::microseconds> frameCame_;  // none yet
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
