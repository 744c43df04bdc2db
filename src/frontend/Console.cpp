/*
 * Keeps one virtual PC and decides which of its pictures the front end shows. The program's calls
 * to its host pass through Relay, which stores the reason and the last picture before it sets
 * ended_. Pictures come in through takeFrame() or showLivePicture(), which both give way to the
 * last picture once the end is held. show() drops the cached renderings when the look changes,
 * frame() renders for the present blink phase, and frameChanged() and nextBlinkEdge() tell when to
 * draw again.
 */
#include "frontend/Console.h"

#include "frontend/PalettePng.h"
#include "study/Driver.h"

namespace {
// Whether two pictures look the same on the monitor; the program publishes
// many unchanged frames while it waits, and those need no redraw.
bool looksSame(const DisplayPicture& a, const DisplayPicture& b) {
  return a.adapter == b.adapter && a.mode == b.mode && a.border == b.border &&
         a.backgroundColour == b.backgroundColour && a.palette == b.palette &&
         a.brightColours == b.brightColours && a.egaPaletteStandard == b.egaPaletteStandard &&
         a.hardwareCursorRow == b.hardwareCursorRow && a.hardwareCursorColumn == b.hardwareCursorColumn &&
         a.cursorStart == b.cursorStart && a.cursorEnd == b.cursorEnd && a.memory == b.memory;
}

// A blink phase lasts 4/15 s; phase n begins at n * 4'000'000 / 15 us.
constexpr int64_t blinkPhasesPer = 15;
constexpr int64_t blinkMicrosPer = 4'000'000;

int64_t blinkPhase(std::chrono::microseconds now) { return now.count() * blinkPhasesPer / blinkMicrosPer; }
}  // namespace

Console::Console(const MachineOptions& options, Host& frontEnd, EndHold hold)
    : options_(options), relay_(*this, frontEnd), hold_(hold) {
  makeMachine();
}

// Used for restarts too: the old PC is destroyed here, so the program must no longer be running on
// it. The speed step and the choice of sound live in the console and are set again on the new PC.
void Console::makeMachine() {
  pc_ = std::make_unique<VirtualPc>(relay_);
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
  // Until the program's first frame, the display it starts on.
  show(pc.display.picture);
}

void Console::restart() { makeMachine(); }

void Console::playSound() {
  soundPlayed_ = true;
  pc_->speaker.setPlayed(true);
}

int Console::run() { return run(dicestudyProgram()); }

int Console::run(const Program& program) { return startUp(*pc_, program); }

void Console::Relay::programEnding(EndReason reason) {
  // Only the first end is kept, because after the release store the front end's thread may be
  // reading both values. The store comes last and pairs with the acquire load in ended().
  if (!console_.ended()) {
    console_.reason_ = reason;
    console_.last_ = console_.pc_->display.picture;
    console_.ended_.store(true, std::memory_order_release);
  }
  frontEnd_.programEnding(reason);
}

bool Console::holding() const {
  // reason_ has a value once ended() is true, so this test must come before it is dereferenced.
  if (!ended()) return false;
  return hold_ == EndHold::everyEnd || *reason_ == EndReason::runTimeError ||
         *reason_ == EndReason::startUpCheck;
}

bool Console::press(const NamedKey& key) {
  if (holding()) return false;
  auto press = pcKeyFor(key);
  if (!press) return false;
  pc_->keyboard.press(press->key, press->shift);
  return true;
}

bool Console::pressBreak() {
  if (holding()) return false;
  pc_->keyboard.press(ctrlBreak.key, ctrlBreak.shift);
  return true;
}

void Console::slower() {
  speed_.slower();
  pc_->display.setThrottle(speed_.writesPerFrame());
}

void Console::faster() {
  speed_.faster();
  pc_->display.setThrottle(speed_.writesPerFrame());
}

bool Console::showHeldIfEnded() {
  if (!holding()) return false;
  if (!showingHeld_) {
    showingHeld_ = true;
    show(*last_);
  }
  return true;
}

// Returns false for the held picture too; if that looks different, frameChanged() reports it.
bool Console::takeFrame() {
  if (showHeldIfEnded()) return false;
  if (!pc_->display.takeFrame(taken_, serial_)) return false;
  show(taken_);
  return true;
}

void Console::showLivePicture() {
  if (showHeldIfEnded()) return;
  show(pc_->display.picture);
}

void Console::show(const DisplayPicture& picture) {
  // While nothing has been drawn the picture is taken without comparing, so the first one gets in.
  if (drawn_ && looksSame(picture, shown_)) return;
  shown_ = picture;
  ++shownSerial_;
  for (auto& image : rendered_) image.reset();
  blinks_.reset();
  drawn_ = false;
}

const RgbImage& Console::rendered(bool blinkVisible) const {
  auto& image = rendered_[blinkVisible ? 1 : 0];
  if (!image) image = renderPicture(shown_, blinkVisible, drawCursor_);
  return *image;
}

bool Console::blinks() const {
  // Only text has blinking characters and a cursor.
  if (!shown_.textMode()) return false;
  // Renders both phases and compares their pixels, once for each picture shown.
  if (!blinks_) blinks_ = rendered(true).pixels != rendered(false).pixels;
  return *blinks_;
}

Console::Frame Console::frame(std::chrono::microseconds now) {
  bool blinkVisible = blinkVisibleAt(now);
  const RgbImage& image = rendered(blinkVisible);
  drawn_ = true;
  drawnBlink_ = blinkVisible;
  // The image is a reference into rendered_, valid only until show() takes another picture.
  return {image, pcColour(shown_.border), blinkVisible};
}

bool Console::frameChanged(std::chrono::microseconds now) const {
  // The phase is tested first, so that blinks(), which may have to render twice, is asked only
  // after a flip.
  return !drawn_ || (blinkVisibleAt(now) != drawnBlink_ && blinks());
}

bool Console::blinkVisibleAt(std::chrono::microseconds now) { return blinkPhase(now) % 2 == 0; }

std::optional<std::chrono::microseconds> Console::nextBlinkEdge(std::chrono::microseconds now) const {
  if (!blinks()) return std::nullopt;
  // The first whole microsecond of the next phase.
  int64_t next = blinkPhase(now) + 1;
  // Rounded up, as rounding down would land in the old phase: from phase 0, 4'000'000 / 15 is
  // 266'666.67, and the edge is 266'667 us.
  return std::chrono::microseconds((next * blinkMicrosPer + blinkPhasesPer - 1) / blinkPhasesPer);
}

Result<std::string> Console::snapshotPng() const { return encodeScreenPng(shown_); }
