/*
 * Sets up the picture for a video mode and hands copies of it to a window. The program thread
 * changes picture without a lock; publish copies it to frame_ under frameMutex_ and raises the
 * serial, and takeFrame reads only that copy. When a speed limit is set, serviceWindow also counts
 * writes and holds the program between frames.
 */
#include "pc/Display.h"

#include <thread>

int DisplayPicture::columns() const {
  switch (mode) {
    case 0:
    case 1:
    case 4:
    case 5:
      return 40;
    default:
      return 80;
  }
}

int DisplayPicture::pixelWidth() const {
  if (mode == 4 || mode == 5) return 320;
  if (mode == 6) return 640;
  return columns() * 8;
}

bool adapterCanShow(AdapterKind adapter, int mode) {
  if (adapter == AdapterKind::mda) return mode == 7;
  return mode >= 0 && mode <= 6;
}

void Display::setMode(uint8_t mode) {
  picture.mode = mode;
  if (picture.textMode()) {
    // Text memory is pairs of character and attribute, so a zero fill would not give blanks in
    // colour 07h.
    for (size_t i = 0; i < picture.memory.size(); i += 2) {
      picture.memory[i] = ' ';
      picture.memory[i + 1] = 0x07;
    }
  } else {
    picture.memory.fill(0);
  }
  picture.border = 0;
  picture.backgroundColour = 0;
  picture.palette = 1;
  picture.brightColours = true;
  picture.hardwareCursorRow = 0;
  picture.hardwareCursorColumn = 0;
  picture.cursorRow = 1;
  picture.cursorColumn = 1;
  picture.attribute = 0x07;
  if (mode == 7) {
    picture.cursorStart = 11;
    picture.cursorEnd = 12;
  } else {
    picture.cursorStart = 6;
    picture.cursorEnd = 7;
  }
}

void Display::loadStandardPalette() {
  picture.egaPaletteStandard = true;
  picture.border = 0;
}

// The lock ends before the host is told, because a host that calls takeFrame from framePublished
// would otherwise deadlock on the same mutex.
void Display::publish() {
  {
    std::lock_guard lock(frameMutex_);
    frame_ = picture;
    ++frameSerial_;
    frameWanted_.store(false, std::memory_order_relaxed);
  }
  host_.framePublished();
}

void Display::publishIfChanged() {
  {
    std::lock_guard lock(frameMutex_);
    // Serial 0 means nothing was published yet, so the first frame always goes out. An unchanged
    // picture leaves the request pending for a later call.
    if (frameSerial_ != 0 && frame_ == picture) return;
  }
  publish();
}

// The caller keeps serial between calls; a match means it already has the newest frame.
bool Display::takeFrame(DisplayPicture& out, uint64_t& serial) {
  std::lock_guard lock(frameMutex_);
  if (frameSerial_ == serial) return false;
  out = frame_;
  serial = frameSerial_;
  return true;
}

void Display::setThrottle(uint32_t writesPerFrame) {
  writesPerFrame_.store(writesPerFrame, std::memory_order_relaxed);
  throttled_.store(writesPerFrame != 0, std::memory_order_relaxed);
}

void Display::serviceWindow() {
  if (frameWanted_.load(std::memory_order_relaxed)) publish();
  uint32_t limit = writesPerFrame_.load(std::memory_order_relaxed);
  if (limit == 0) return;
  if (++writesSinceFrame_ < limit) return;
  // Hold the program until the next frame of a 60 Hz monitor.
  writesSinceFrame_ = 0;
  if (host_.holdForFrame()) {
    publish();
    return;
  }
  auto next = lastFrame_ + std::chrono::microseconds(16667);
  auto now = std::chrono::steady_clock::now();
  // lastFrame_ starts at the clock's epoch, and a program slower than the frame rate is already
  // past next; neither case sleeps.
  if (next > now) std::this_thread::sleep_until(next);
  lastFrame_ = std::chrono::steady_clock::now();
  publish();
}

void Display::waitForRetrace() {
  using namespace std::chrono;
  constexpr int64_t lineNs = 1'000'000'000 / 15700;
  int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  // Rounds up to the next multiple of 63694 ns: at 100000 the wait ends at 127388. The loop spins
  // because a sleep could overshoot so short a time.
  int64_t next = (now / lineNs + 1) * lineNs;
  while (duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() < next) {
  }
}
