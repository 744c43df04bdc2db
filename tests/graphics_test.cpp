/*
 * Drawing and printing on the 320 by 200 graphics screen are checked pixel by pixel. A test body
 * runs inside runBody, and the picture it leaves is compared with a Frame on which the expected
 * boxes and text are set by hand; an empty difference means they match. Most pictures come through
 * drawn, which prepares the chart screen first. Tests of errors call runBody directly, because
 * they need its standard error or the screen at the end of the run.
 */
#include <gtest/gtest.h>

#include "runtime/Machine.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "support/Frame.h"
#include "support/ProgramFixture.h"

namespace {
// Runs drawing on the study's chart screen (window x 1..14, y -10..100).
DisplayPicture drawn(const std::function<void()>& draw, bool window = true) {
  // Filled inside the body once draw has returned, so it holds the screen as draw left it.
  DisplayPicture shown;
  runBody([&] {
    // Graphics mode has to come first: setting a world window on the text screen is Error 5.
    setGraphicsMode();
    setBackgroundAndPalette(0, 9);
    // With window false no world window is set, and draw's coordinates are plain pixels.
    if (window) setWorldWindow(Working(1), Working(-10), Working(14), Working(100));
    draw();
    shown = machine().display.picture;
  });
  return shown;
}
}  // namespace

TEST(WorldWindow, StudyWindowScalesAndConversions) {
  runBody([] {
    setGraphicsMode();
    setWorldWindow(Working(1), Working(-10), Working(14), Working(100));
    // The scales are pixel steps over window span, 319 / 13 and 199 / 110, held in single
    // precision. The comparison is exact, so working them out in double precision would fail here.
    EXPECT_EQ(graphicsScreen.xScale.value, 24.538461685180664F);
    EXPECT_EQ(graphicsScreen.yScale.value, 1.8090908527374268F);
    // Rows count down from the window's top, and results are rounded: x 7.5 gives 6.5 * 24.538 =
    // 159.5, column 160; y 0 gives 100 * 1.809 = 180.9, row 181.
    const struct {
      double x, y;
      int column, row;
    } cases[] = {{1, 100, 0, 0}, {14, -10, 319, 199}, {7.5, 0, 160, 181}};
    for (const auto& c : cases) {
      PixelPoint p = worldToPixel(Working(c.x), Working(c.y));
      EXPECT_EQ(p.column, c.column) << c.x;
      EXPECT_EQ(p.row, c.row) << c.y;
    }
  });
}

TEST(FillBox, ClippingSwappedCornersAndThinBoxes) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    // Expected edges in pixels, both ends included, already put in order and cut to the screen.
    int left, top, right, bottom;
  };
  // The thin box at 0.2261 has its top at 99.7739 * 1.80909 = 180.50, which still rounds to row
  // 181, the row of its bottom edge. One row must be drawn, not none.
  const Case cases[] = {
      {"frequency legend", 12, 96, 13, 99, 270, 2, 294, 7},
      {"probability legend", 12, 92, 13, 95, 270, 9, 294, 14},
      {"reaching above the window", 2, 0, 2.5, 120, 25, 0, 37, 181},
      {"corners swapped", 2.5, 120, 2, 0, 25, 0, 37, 181},
      {"one row: top at 0.2261", 2, 0, 2.5, 0.2261, 25, 181, 37, 181},
      {"one row: top at 0", 2, 0, 2.5, 0, 25, 181, 37, 181},
      {"off the right edge", 13.5, 0, 20, 10, 307, 163, 319, 181},
  };
  for (const auto& c : cases) {
    DisplayPicture shown =
        drawn([&] { fillBox(Working(c.x1), Working(c.y1), Working(c.x2), Working(c.y2), 6); });
    Frame frame;
    frame.box(c.left, c.top, c.right, c.bottom, 2);  // colour 6 draws colour 2
    EXPECT_EQ(frame.differenceFrom(shown), "") << c.name;
  }
  // Columns right of x 14 are off the screen, so a box from 20 to 30 leaves it blank instead of
  // being squeezed onto the last column.
  DisplayPicture outside = drawn([] { fillBox(Working(20), Working(0), Working(30), Working(10), 1); });
  EXPECT_EQ(Frame().differenceFrom(outside), "");
}

TEST(FillBox, ACharacterReplacesTheWholeCell) {
  DisplayPicture shown = drawn([] {
    fillBox(Working(1), Working(100), Working(3), Working(80), 2);
    moveCursor(1, 1);
    printText("A");
  });
  Frame frame;
  // The box goes in before the text, in the order the body draws them, since the letter's cell has
  // to lose the fill around the glyph.
  frame.box(0, 0, 49, 36, 2);
  frame.text(1, 1, "A");
  EXPECT_EQ(frame.differenceFrom(shown), "");
}

TEST(DrawLine, AxisAndClippingAtEachBorder) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;
  };
  // Without a window the coordinates are pixels.
  const Case cases[] = {
      {"horizontal through both sides", -50, 10, 400, 10, {}},
      {"vertical beyond top and bottom", 5, -20, 5, 300, {}},
      {"left border", -10, 0, 10, 20, {}},
      {"right border", 310, 0, 330, 20, {}},
      {"top border", 0, -10, 20, 10, {}},
      {"bottom border", 0, 190, 20, 210, {}},
      {"beyond the same border", -10, 0, -5, 50, {}},
  };
  for (const auto& c : cases) {
    DisplayPicture shown =
        drawn([&] { drawLine(Working(c.x1), Working(c.y1), Working(c.x2), Working(c.y2), 1); }, false);
    Frame frame;
    std::string name = c.name;
    if (name == "horizontal through both sides") frame.box(0, 10, 319, 10, 1);
    if (name == "vertical beyond top and bottom") frame.box(5, 0, 5, 199, 1);
    // The clipped line must keep the slope of the whole one: from (-10,0) to (10,20) it enters at
    // column 0 on row 10, not at row 0.
    if (name == "left border")
      for (int x = 0; x <= 10; ++x) frame.box(x, 10 + x, x, 10 + x, 1);
    if (name == "right border")
      for (int x = 310; x <= 319; ++x) frame.box(x, x - 310, x, x - 310, 1);
    if (name == "top border")
      for (int x = 10; x <= 20; ++x) frame.box(x, x - 10, x, x - 10, 1);
    if (name == "bottom border")
      for (int x = 0; x <= 9; ++x) frame.box(x, 190 + x, x, 190 + x, 1);
    EXPECT_EQ(frame.differenceFrom(shown), "") << c.name;
  }
  // Drawn with the window set and no colour given: y 0 is row 181, and the colour is 3.
  DisplayPicture axis = drawn([] { drawLine(Working(1), Working(0), Working(14), Working(0)); });
  Frame frame;
  frame.box(0, 181, 319, 181, 3);
  EXPECT_EQ(frame.differenceFrom(axis), "");
}

TEST(DrawLine, MidpointRuleFromTheSmallerColumn) {
  DisplayPicture shown = drawn([] { drawLine(Working(10), Working(0), Working(0), Working(4), 3); }, false);
  // |dx| 10, |dy| 4: x major, drawn from (0,4) up to (10,0), 11 pixels.
  const std::pair<int, int> expected[] = {{0, 4}, {1, 4}, {2, 3}, {3, 3}, {4, 2}, {5, 2},
                                          {6, 2}, {7, 1}, {8, 1}, {9, 0}, {10, 0}};
  // The exact row is 4 - 0.4 * column, rounded: column 1 gives 3.6, row 4; column 4 gives 2.4, row
  // 2.
  Frame frame;
  for (auto [x, y] : expected) frame.box(x, y, x, y, 3);
  EXPECT_EQ(frame.differenceFrom(shown), "");
}

TEST(GraphicsErrors, BadWindowsAndDrawingOnTheTextScreen) {
  // The first two windows have no width or no height, which would leave a scale dividing by zero.
  // The other three bodies never enter graphics mode, so they rely on each run starting on the
  // text screen.
  const std::function<void()> bodies[] = {
      [] {
        setGraphicsMode();
        setWorldWindow(Working(5), Working(0), Working(5), Working(10));
      },
      [] {
        setGraphicsMode();
        setWorldWindow(Working(0), Working(3), Working(10), Working(3));
      },
      [] { drawLine(Working(0), Working(0), Working(10), Working(10)); },
      [] { fillBox(Working(0), Working(0), Working(10), Working(10), 1); },
      [] { setWorldWindow(Working(0), Working(0), Working(10), Working(10)); },
  };
  for (const auto& body : bodies) {
    auto result = runBody(body);
    // The eighth character is the space after the 5, so an error number such as 50 would not pass.
    EXPECT_EQ(result.standardError.substr(0, 8), "Error 5 ");
  }
  // On the monochrome adapter in mode 7, entering graphics mode is itself the error.
  HeadlessOptions mono = testOptions();
  mono.adapter = AdapterKind::mda;
  mono.mode = 7;
  EXPECT_EQ(runBody([] { setGraphicsMode(); }, mono).standardError.substr(0, 8), "Error 5 ");
}

TEST(GraphicsMode, EnteringItAgainKeepsThePictureAndWindow) {
  DisplayPicture shown = drawn([] {
    fillBox(Working(2), Working(0), Working(3), Working(50), 1);
    setGraphicsMode();
    EXPECT_TRUE(graphicsScreen.windowActive);
    EXPECT_EQ(textScreen.displayMode, 5);
  });
  // x 2 to 3 is pixel columns 25 to 49; y 0 to 50 rows 181 up to 90.
  Frame frame;
  frame.box(25, 90, 49, 181, 1);
  EXPECT_EQ(frame.differenceFrom(shown), "");
  EXPECT_FALSE(shown.brightColours);
}

TEST(GraphicsPrinting, TheErrorReportIsDrawnInColour3) {
  // The report is printed as the run ends, after the body, so the picture is taken from
  // result.end().
  auto result = runBody([] {
    setGraphicsMode();
    setBackgroundAndPalette(0, 9, 1);  // text in colour 1 until the report
    moveCursor(5, 1);
    printText("x");
    raiseErrorAt(6, 104);
  });
  Frame frame;
  frame.text(5, 1, "x", 1);
  // The cursor stood after the x on row 5, so the report starts on a row of its own.
  frame.text(6, 1, "Error 6  at pgm-ctr: 104 ", 3);
  EXPECT_EQ(frame.differenceFrom(result.end()), "");
  EXPECT_EQ(result.standardError, "Error 6  at pgm-ctr: 104 \n");
}

TEST(GraphicsPrinting, ANewLineOnRow24ScrollsTheWholeScreen) {
  DisplayPicture shown = drawn(
      [] {
        // Row 25 begins at pixel row 24 * 8 = 192. Printing wraps at row 24, yet this row must
        // scroll too, up 8 pixels to 184.
        fillBox(Working(0), Working(192), Working(7), Working(199), 2);  // text row 25
        moveCursor(24, 1);
        printText("ab");
        endLine();
        EXPECT_EQ(textScreen.cursorRow, 24);
      },
      false);
  Frame frame;
  frame.text(23, 1, "ab");
  frame.box(0, 184, 7, 191, 2);  // row 25 moved up with the rest
  EXPECT_EQ(frame.differenceFrom(shown), "");
}
