#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "pc/Host.h"

enum class AdapterKind { cga, ega, vga, mda };

// Everything the monitor shows: the video memory and the adapter's registers,
// plus the cursor and colour state the screen layer keeps for the front ends
// (where a PC keeps them in its BIOS data area).
struct DisplayPicture {
  AdapterKind adapter = AdapterKind::vga;
  uint8_t mode = 3;
  // 16 KiB as on a colour adapter: text cells (character, attribute) from
  // offset 0, or pixels, 80 bytes a row, leftmost pixel in the high bits.
  std::array<uint8_t, 16384> memory{};
  uint8_t border = 0;
  uint8_t backgroundColour = 0;
  uint8_t palette = 1;
  bool brightColours = true;
  bool egaPaletteStandard = true;
  // Hardware cursor: position (0-based) and shape; hidden when start has bit 5.
  uint8_t hardwareCursorRow = 0;
  uint8_t hardwareCursorColumn = 0;
  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;
  // The screen layer's own view, for snapshots.
  uint8_t cursorRow = 1;
  uint8_t cursorColumn = 1;
  bool cursorShown = false;
  uint8_t attribute = 0x07;

  [[nodiscard]] int columns() const;
  [[nodiscard]] bool textMode() const { return mode <= 3 || mode == 7; }
  [[nodiscard]] bool hardwareCursorVisible() const { return (cursorStart & 0x20) == 0; }
  [[nodiscard]] int pixelWidth() const;
  friend bool operator==(const DisplayPicture&, const DisplayPicture&) = default;
};

bool adapterCanShow(AdapterKind adapter, int mode);

// The display adapter. The program thread writes `picture`; a window thread
// asks for copies with requestFrame and gets them at the program's next
// display write, so the two never share the live memory. The host hears of
// the writes, of each published frame and of the holds of a slowed speed.
class Display {
 public:
  explicit Display(const Host& host) : host_(host) {}
  DisplayPicture picture;

  // What the video firmware does on a mode set: memory blanked (text cells
  // become blank with attribute 07h), border black, graphics defaults loaded.
  void setMode(uint8_t mode);
  void loadStandardPalette();

  // Called by the screen layer after each item it wrote.
  void wrote() {
    if (--hostCountdown_ == 0) hostCountdown_ = host_.programRuns();
    if (frameWanted_.load(std::memory_order_relaxed) || throttled_.load(std::memory_order_relaxed)) {
      serviceWindow();
    }
  }
  // Counts writes made without a call each, as a batch of throws makes
  // them: the host is asked at the next write if they reach its count.
  void skipWrites(uint64_t writes) {
    hostCountdown_ = writes < hostCountdown_ ? hostCountdown_ - static_cast<uint32_t>(writes) : 1;
  }
  // Whether a slowed speed step counts every write towards its frames.
  [[nodiscard]] bool slowed() const { return throttled_.load(std::memory_order_relaxed); }
  // Copies the picture out for the window; always safe to call from the
  // program thread.
  void publish();
  // Called while the program waits: publishes when the window has asked for
  // a frame since the last one and the picture differs from that one, so a
  // window can sleep until something new is shown.
  void offerFrame() {
    if (frameWanted_.load(std::memory_order_relaxed)) publishIfChanged();
  }

  // Window side.
  void requestFrame() { frameWanted_.store(true, std::memory_order_relaxed); }
  bool takeFrame(DisplayPicture& out, uint64_t& serial);
  // Slows the program down: at most `writes` display writes per published
  // frame; 0 means full speed.
  void setThrottle(uint32_t writesPerFrame);
  // Horizontal retrace of a colour adapter, about 15.7 kHz.
  static void waitForRetrace();

 private:
  void serviceWindow();
  void publishIfChanged();
  std::atomic<bool> frameWanted_{false};
  std::atomic<bool> throttled_{false};
  const Host& host_;
  uint32_t hostCountdown_ = 1;
  std::atomic<uint32_t> writesPerFrame_{0};
  uint32_t writesSinceFrame_ = 0;
  std::mutex frameMutex_;
  DisplayPicture frame_;
  uint64_t frameSerial_ = 0;
  std::chrono::steady_clock::time_point lastFrame_{};
};
