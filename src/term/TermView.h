#pragma once
#include <array>
#include <optional>
#include <string>

#include "pc/Display.h"
#include "pc/Render.h"
#include "term/Capabilities.h"
#include "term/Cells.h"
#include "term/ChartCells.h"
#include "term/ScreenView.h"
#include "term/TermOptions.h"
#include "term/Terminal.h"

// How the terminal draws what the console shows, once it knows what the
// terminal can do.
struct ViewSettings {
  GraphicsChoice graphics = GraphicsChoice::text;  // text, symbols, sixel or kitty
  Capabilities capabilities;
  // Rows of double-width characters for a 40-column screen (xterm).
  bool doubleWidthLines = false;
};

// Turns the screen shown into what the terminal is sent: a text screen as
// cells (40 columns one terminal column a character, or double-width rows
// where the terminal has them), the chart as a picture or as cells, and a
// terminal smaller than the screen as a window of it (ScreenView).
// Only what changed is sent.
class TermView {
 public:
  explicit TermView(const ViewSettings& settings);

  // Appends to `out` what shows `shown` (its text, or `image` for a graphics
  // mode) in a terminal of `size`. `ignoredKeys` is said on the notice of a
  // terminal too small. The rows of `below`, as wide as the terminal, take
  // its last rows; the screen is laid out in the rest.
  void draw(const DisplayPicture& shown, const RgbImage& image, bool blinkVisible, const TerminalSize& size,
            int ignoredKeys, std::string& out, const CellGrid& below = CellGrid());
  // Appends what shows `grid`, the whole terminal, in place of the screen.
  void drawCells(const CellGrid& grid, std::string& out);
  // The terminal was resized or drawn over: the next draw starts afresh.
  void clear(std::string& out);
  // Whether the last draw was the notice that the terminal is too small.
  [[nodiscard]] bool tooSmall() const { return tooSmall_; }

 private:
  void drawText(const DisplayPicture& shown, bool blinkVisible, const TerminalSize& size, std::string& out);
  void drawGraphics(const DisplayPicture& shown, const RgbImage& image, const TerminalSize& size,
                    std::string& out);
  bool drawPicture(const DisplayPicture& shown, const RgbImage& image, const TerminalSize& size,
                   std::string& out);
  void drawTooSmall(const TerminalSize& size, int ignoredKeys, std::string& out);
  void leaveImage(std::string& out);
  // Paints the screen's rows and those of below_ under them.
  void paint(const CellGrid& screen, std::string& out);

  ViewSettings settings_;
  CellPainter painter_;
  ChartCells chart_;
  ViewFollower view_;
  bool tooSmall_ = false;
  CellGrid below_;
  bool cursorOn_ = false;
  // The picture drawn as an image, and where, to send only what changed.
  std::optional<RgbImage> imageShown_;
  std::array<int, 3> imagePlace_{};  // top, left, factor
};

// The notice of a terminal too small, in words: "The window is too small:
// dicestudy-term needs 40 columns, it has 30. ...".
std::string tooSmallText(const TerminalSize& size, int ignoredKeys);
