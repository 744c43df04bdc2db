#include "support/ProgramThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "headless/Snapshot.h"
#include "pc/Font.h"
#include "pc/Render.h"

namespace {
// The characters drawn in one 8 by 8 cell row of a 320 by 200 picture: a
// cell whose lit dots are exactly a glyph reads as that glyph, any other
// lit cell as '#'.
std::string graphicsRow(const DisplayPicture& picture, int row) {
  std::string text;
  for (int column = 0; column < 40; ++column) {
    uint8_t dots[8] = {};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (pixelColourNumber(picture, 8 * column + x, 8 * row + y) != 0) dots[y] |= 0x80 >> x;
    char seen = '#';
    for (int glyph = 32; glyph < 127; ++glyph)
      if (std::equal(dots, dots + 8, cp437Font[glyph])) seen = static_cast<char>(glyph);
    text += seen;
  }
  return text;
}
}  // namespace

namespace {
// The thread cannot be joined and may not be left running over the next
// test's state: say which test lost it and what it last showed.
void reportLost(VirtualPc& pc, const std::string& why) {
  // The last frame the program published, if it still publishes any.
  DisplayPicture frame;
  uint64_t serial = 0;
  bool seen = false;
  pc.display.requestFrame();
  for (int i = 0; i < 50 && !seen; ++i) {
    seen = pc.display.takeFrame(frame, serial);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string message = std::string("[  LOST    ] ") + (test ? test->test_suite_name() : "?") + "." +
                        (test ? test->name() : "?") + ": " + why +
                        "; the program thread was asked to close " +
                        std::to_string(ProgramRunner::closeBound.count()) + " s ago and is still running.\n";
  message += seen ? "Its screen:\n" + describePicture(frame) : "It published no frame when asked for one.\n";
  message += "The thread cannot be joined, so the test binary stops here with a failure.\n";
  std::fputs(message.c_str(), stdout);
}
}  // namespace

ProgramThread::ProgramThread(VirtualPc& pc, const Program& program)
    : runner_(
          pc, [&pc, program] { return startUp(pc, program); }, {},
          [&pc](const std::string& why) { reportLost(pc, why); }) {}

std::string describePicture(const DisplayPicture& picture) {
  std::string text = "  mode " + std::to_string(picture.mode) + ", cursor at row " +
                     std::to_string(picture.cursorRow) + " column " + std::to_string(picture.cursorColumn) +
                     (picture.cursorShown ? " (shown)" : " (hidden)") + "\n";
  std::string rows;
  if (picture.textMode())
    rows = snapshotText(picture);
  else if (picture.mode == 4 || picture.mode == 5)
    for (int row = 0; row < 25; ++row) rows += graphicsRow(picture, row) + "\n";
  else
    return text + "  (a picture of mode 6)\n";
  size_t start = 0;
  for (int row = 1; start < rows.size(); ++row) {
    size_t end = rows.find('\n', start);
    std::string line = rows.substr(start, end - start);
    if (line.find_first_not_of(' ') != std::string::npos)
      text += "  " + std::to_string(row) + ": " + line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    start = end + 1;
  }
  return text;
}
