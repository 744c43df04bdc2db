/*
 * Joins one virtual PC to a front end: it builds the machine, hears the program's events before
 * the front end does, and chooses the picture to show. Pictures come from the running display, or
 * from the copy kept at the end while that end is held, and all pass through show(), which drops
 * the cached renderings when the look changes. The end state crosses threads through the atomic
 * ended_, set after the values it guards. Speed and sound settings live here, not in the machine,
 * so that a rebuilt machine gets them again.
 */
#include "frontend/Console.h"

#include "frontend/Cp437.h"
#include "frontend/PalettePng.h"
#include "frontend/ScreenText.h"
#include "study/Driver.h"

namespace {
// Whether two pictures look the same on the monitor; the program publishes
// many unchanged frames while it waits, and those need no redraw.
bool looksSame(const DisplayPicture& a, const DisplayPicture& b) {
  // show() drops a picture that compares equal here, so a field that affects the rendering must be
  // in this list or its change would not reach the screen. The memory, the largest part, is
  // compared last.
  return a.adapter == b.adapter && a.mode == b.mode && a.border == b.border &&
         a.backgroundColour == b.backgroundColour && a.palette == b.palette &&
         a.brightColours == b.brightColours && a.egaPaletteStandard == b.egaPaletteStandard &&
         a.hardwareCursorRow == b.hardwareCursorRow && a.hardwareCursorColumn == b.hardwareCursorColumn &&
         a.cursorStart == b.cursorStart && a.cursorEnd == b.cursorEnd && a.memory == b.memory;
}

// A blink phase lasts 4/15 s; phase n begins at n * 4'000'000 / 15 us.
constexpr int64_t blinkPhasesPer = 15;
constexpr int64_t blinkMicrosPer = 4'000'000;

// The multiplication comes first to keep the fraction: at 1,000,000 us, 15,000,000 / 4,000,000
// gives phase 3. `now` must not be negative, since division rounds towards zero.
int64_t blinkPhase(std::chrono::microseconds now) { return now.count() * blinkPhasesPer / blinkMicrosPer; }
}  // namespace

Console::Console(const MachineOptions& options, const Host& frontEnd, EndHold hold)
    : options_(options), frontEnd_(frontEnd), machineHost_(frontEnd), hold_(hold) {
  // The machine's calls go straight to the front end's handlers, all but
  // the events, which the console hears first.
  machineHost_.events = this;
  // The events must point at the console by now, because the machine is made from machineHost_.
  makeMachine();
}

// Replaces the machine and clears everything that belonged to the old one's run. The old machine
// is destroyed here, so its program must have returned, and references got from pc() or
// livePicture() end with it.
void Console::makeMachine() {
  pc_ = std::make_unique<VirtualPc>(machineHost_);
  VirtualPc& pc = *pc_;
  pc.display.picture.adapter = options_.adapter;
  pc.display.setMode(static_cast<uint8_t>(options_.mode));
  pc.display.picture.egaPaletteStandard = true;
  if (options_.ticks)
    pc.clock.standStill(*options_.ticks);
  else
    pc.clock.run();
  pc.dos.majorVersion = options_.dosMajor;
  pc.dos.minorVersion = options_.dosMinor;
  pc.dos.freeMemoryKiB = options_.memoryKiB;
  pc.dos.environment = options_.environment;
  pc.display.setThrottle(speed_.writesPerFrame());
  pc.speaker.setPlayed(soundPlayed_);
  reason_.reset();
  last_.reset();
  ended_.store(false, std::memory_order_release);
  serial_ = 0;
  showingHeld_ = false;
  endLeft_ = false;
  frameAsked_ = false;
  // A new machine numbers its studies from 1 again.
  for (LogTo& to : logs_) to.log = CountsLog(to.kind);
  countsFailure_.reset();
  // Until the program's first frame, the display it starts on.
  show(pc.display.picture);
}

void Console::restart() { makeMachine(); }

void Console::playSound() {
  // Remembered as well as passed on, so that makeMachine() can tell the next machine.
  soundPlayed_ = true;
  pc_->speaker.setPlayed(true);
}

int Console::run() { return run(dicestudyProgram()); }

int Console::run(const Program& program) { return startUp(*pc_, program); }

void Console::throwsEnded() {
  // Read once, so that every log gets the same numbers. After a failed write each log still takes
  // its step; only the writing stops.
  const auto now = numbers();
  for (LogTo& to : logs_) logCounts(*to.output, to.log.throwsEnded(now));
  frontEnd_.throwsEnded();
}

void Console::programEnding(EndReason reason) {
  // Only the first report is kept. Both values are written before the release store, so a thread
  // that sees ended() true through its acquire load also sees them complete.
  if (!ended()) {
    reason_ = reason;
    last_ = pc_->display.picture;
    ended_.store(true, std::memory_order_release);
  }
  // The front end's end (a snapshot, say) comes before the last rows.
  frontEnd_.programEnding(reason);
  const auto now = numbers();
  for (LogTo& to : logs_) logCounts(*to.output, to.log.programEnding(now));
}

std::optional<StudyNumbers> Console::numbers() const { return studyNumbers(); }

// An output is recognised by its address, and only that pointer is kept: the output must outlive
// its use here.
void Console::logCountsTo(CountsOutput& output, StudyCsv kind) {
  for (LogTo& to : logs_)
    if (to.output == &output) {
      to = {kind, CountsLog(kind), &output};
      return;
    }
  logs_.push_back({kind, CountsLog(kind), &output});
}

void Console::logCounts(CountsOutput& output, const std::string& rows) {
  // One failure silences all outputs, not just the one that failed, and keeps the first reason.
  if (countsFailure_ || rows.empty()) return;
  if (auto written = output.write(rows); !written) {
    countsFailure_ = written.error();
    pc_->requestClose();
  }
}

std::optional<std::string> Console::startUpMessage() const {
  // ended() is tested first because reason_ and last_ may be read only after it. A blank first row
  // gives an empty string, not nothing.
  if (!ended() || *reason_ != EndReason::startUpCheck) return std::nullopt;
  std::string line = textRow(*last_, 0);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool Console::keyAtEnd(bool repeat, bool loneModifier) {
  // Once left, the end stays left: later calls return true even for a repeat, until a restart
  // clears it.
  if (holding() && keyLeavesEnd(repeat, loneModifier)) endLeft_ = true;
  return endLeft_;
}

// Tells whether this end is of a kind that is held, and stays true after the user has left it;
// holding() adds that part. Keys are therefore refused until a restart.
bool Console::endHeld() const {
  if (!ended()) return false;
  return hold_ == EndHold::everyEnd || *reason_ == EndReason::runTimeError ||
         *reason_ == EndReason::startUpCheck;
}

bool Console::press(const NamedKey& key) {
  auto press = pcKeyFor(key);
  if (!press) return false;
  // The local `press` hides the member functions, hence this->.
  return this->press(*press);
}

bool Console::press(const PcKeyPress& key) {
  if (endHeld()) return false;
  pc_->keyboard.press(key.key, key.shift);
  return true;
}

bool Console::pressBreak() {
  if (endHeld()) return false;
  pc_->keyboard.press(ctrlBreak.key, ctrlBreak.shift);
  return true;
}

void Console::setSpeedStep(int step) {
  speed_.setStep(step);
  pc_->display.setThrottle(speed_.writesPerFrame());
}

void Console::slower() {
  speed_.slower();
  pc_->display.setThrottle(speed_.writesPerFrame());
}

void Console::faster() {
  speed_.faster();
  pc_->display.setThrottle(speed_.writesPerFrame());
}

// Hands the kept last picture to show() once and returns true each time, which tells callers to
// leave the live display alone: by then the program may have given it back.
bool Console::showHeldIfEnded() {
  if (!endHeld()) return false;
  if (!showingHeld_) {
    showingHeld_ = true;
    show(*last_);
  }
  return true;
}

// Returns false for a held end even when that end has just replaced the picture; step() still
// notices through frameChanged().
bool Console::takeFrame() {
  if (showHeldIfEnded()) return false;
  if (!pc_->display.takeFrame(taken_, serial_)) return false;
  show(taken_);
  return true;
}

bool Console::step(std::chrono::microseconds now, std::chrono::microseconds refresh) {
  if (takeFrame()) {
    frameAsked_ = false;
    frameCame_ = now;
  }
  // The program answers at its next display write or key wait, and only
  // with a picture that differs from the last; until then the loop sleeps.
  if (!endHeld() && !frameAsked_ && (!frameCame_ || now >= *frameCame_ + refresh)) {
    requestFrame();
    frameAsked_ = true;
  }
  return frameChanged(now);
}

std::optional<std::chrono::microseconds> Console::nextWake(std::chrono::microseconds now,
                                                           std::chrono::microseconds refresh) const {
  std::optional<std::chrono::microseconds> next = nextBlinkEdge(now);
  // While a frame is asked for, its arrival is no timed event, so only a blink edge can set the
  // time. The moment returned may already be past, meaning step() is due now.
  if (!endHeld() && !frameAsked_) {
    auto ask = frameCame_ ? *frameCame_ + refresh : now;
    if (!next || ask < *next) next = ask;
  }
  return next;
}

void Console::showLivePicture() {
  if (showHeldIfEnded()) return;
  show(pc_->display.picture);
}

void Console::show(const DisplayPicture& picture) {
  // Before the first frame() there is nothing drawn to compare with, so the picture is taken
  // whatever it looks like.
  if (drawn_ && looksSame(picture, shown_)) return;
  shown_ = picture;
  ++shownSerial_;
  for (auto& image : rendered_) image.reset();
  blinks_.reset();
  drawn_ = false;
}

// The reference points into the cache and holds only until the picture changes or the cursor
// setting does.
const RgbImage& Console::rendered(bool blinkVisible) const {
  auto& image = rendered_[blinkVisible ? 1 : 0];
  if (!image) image = renderPicture(shown_, blinkVisible, drawCursor_);
  return *image;
}

bool Console::blinks() const {
  // Only text has blinking characters and a cursor.
  if (!shown_.textMode()) return false;
  // Found by rendering both phases and comparing pixels, then kept until the picture changes.
  if (!blinks_) blinks_ = rendered(true).pixels != rendered(false).pixels;
  return *blinks_;
}

Console::Frame Console::frame(std::chrono::microseconds now) {
  bool blinkVisible = blinkVisibleAt(now);
  const RgbImage& image = rendered(blinkVisible);
  // From here frameChanged() counts this frame as drawn, so call frame() only when its image will
  // really be put on show.
  drawn_ = true;
  drawnBlink_ = blinkVisible;
  return {image, pcColour(shown_.border), blinkVisible};
}

bool Console::frameChanged(std::chrono::microseconds now) const {
  // The phase is compared first, which spares blinks() and its two renderings while the phase is
  // the same.
  return !drawn_ || (blinkVisibleAt(now) != drawnBlink_ && blinks());
}

bool Console::blinkVisibleAt(std::chrono::microseconds now) { return blinkPhase(now) % 2 == 0; }

std::optional<std::chrono::microseconds> Console::nextBlinkEdge(std::chrono::microseconds now) const {
  if (!blinks()) return std::nullopt;
  // The first whole microsecond of the next phase.
  int64_t next = blinkPhase(now) + 1;
  // Rounded up: phase 1 begins at 266,666.67 us, and (4,000,000 + 14) / 15 gives 266,667. At
  // 266,666 the phase would still be 0 and the loop would wake too early.
  return std::chrono::microseconds((next * blinkMicrosPer + blinkPhasesPer - 1) / blinkPhasesPer);
}

Result<std::string> Console::snapshotPng() const { return encodeScreenPng(shown_); }

Result<std::string> Console::snapshotPng4By3() const { return encodeScreenPng4By3(shown_); }
