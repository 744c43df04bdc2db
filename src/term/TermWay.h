#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "frontend/Convergence.h"
#include "pc/Display.h"
#include "study/StudyNumbers.h"
#include "term/Cells.h"
#include "term/KeyDecoder.h"
#include "term/Terminal.h"
#include "term/WayTable.h"

// Where the table of a study's way goes: nowhere, under the screen (the
// terminal has the rows for both), or in place of the screen, which the
// program then waits behind.
enum class WayLayout { none, below, cover };

struct WayCells {
  WayLayout layout = WayLayout::none;
  CellGrid grid;  // below: its rows alone; cover: the whole terminal
};

// The study's way to its end on a key: at the again prompt (the chart
// shown, "ancora (s/n)?" asked), where the program takes nothing but its
// answers and Break, v shows the table of the way's points and v again, Esc
// or q takes it away. Every other key, the answers among them, is the
// program's; while the table covers the screen the program waits, and the
// keys scroll the table instead.
class TermWay {
 public:
  // On the program's thread: a study's throws ended, its numbers final.
  void throwsEnded(const std::optional<StudyNumbers>& numbers);

  // The rest on the terminal's thread. A key: true when it was the table's,
  // not to be given to the program.
  bool key(const TermInput& input);
  // Break goes to the program: the table goes.
  void close() { shown_ = false; }
  // What to draw with the picture shown (`serial` counts its changes) in a
  // terminal of `size`.
  WayCells cells(uint64_t serial, const DisplayPicture& shown, const TerminalSize& size);
  [[nodiscard]] bool shown() const { return shown_; }

 private:
  [[nodiscard]] bool atPrompt();
  void scroll(const TermInput& input);
  CellGrid below(const WayTable& table, int columns);
  CellGrid cover(const WayTable& table, const TerminalSize& size);

  std::mutex mutex_;
  uint64_t studies_ = 0;  // ended so far
  std::optional<StudyNumbers> ended_;

  // The terminal's thread only.
  uint64_t answeredStudy_ = 0;  // the study whose prompt was last answered
  std::optional<uint64_t> seenSerial_;
  bool promptShown_ = false;
  bool shown_ = false;
  WayLayout layout_ = WayLayout::none;
  // The points, worked out when first shown, of this many studies' last.
  uint64_t pointsOf_ = 0;
  StudyNumbers numbers_;
  std::vector<ConvergencePoint> points_;
  // The part of the table in place of the screen: its first row of points
  // and first column, and how many rows of points the last drawing showed.
  int firstRow_ = 0;
  int firstColumn_ = 0;
  int pageRows_ = 1;
};

// The screen shows the again prompt.
bool showsAgainPrompt(const DisplayPicture& shown);
