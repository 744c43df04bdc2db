#include "study/FastSimulation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "pc/Host.h"
#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/RunTimeError.h"
#include "runtime/RuntimeState.h"
#include "screen/GraphicsScreen.h"
#include "screen/NumberText.h"
#include "screen/Printing.h"
#include "screen/ScreenState.h"
#include "screen/TextScreen.h"
#include "study/BarSchedule.h"
#include "study/CycleCounts.h"
#include "study/Dice.h"
#include "study/Simulation.h"
#include "study/StudyState.h"
#include "study/ThrowCounts.h"

// The throws of a study as the statement-by-statement loop makes them, with
// the screen, the study's variables and the display writes it leaves after
// each throw; each reason why they are the same stands beside its code.
namespace {
// From 10^16 on a throw number prints in the exponent form, whose length
// goes up and down with the zeros its 16 digits end in; below, as its
// digits alone, each print at least as long as the one before.
constexpr Count exponentFormFrom = 10'000'000'000'000'000;
// The longest print of a throw number: a blank, 16 digits with their
// point, "E+038" and a blank.
constexpr int longestPrint = 24;
constexpr int barColour = 2;
constexpr int8_t unknownGlyph = -1;

Count wholeOf(const Real& r) { return static_cast<Count>(r.value); }
Count wholeOf(const ExactCounter& c) { return c.value; }
// Below 2^24 + 2 here: exact.
void store(Real& r, Count v) { r = static_cast<float>(static_cast<uint64_t>(v)); }
void store(ExactCounter& c, Count v) { c.value = v; }

// The generator after `throws` throws: its states repeat every 2^32 steps.
uint32_t seedAfter(uint32_t seed, Count throws) {
  return seedSteps(static_cast<uint64_t>(throws) * 2 & 0xFFFFFFFFU)(seed);
}

// A counter cell: row 7 (index 0) or 8 (index 1), column 1 to 40.
struct Cell {
  int8_t rowIndex;
  int8_t column;
};

struct Bar {
  BarSchedule schedule;
  Cell cells[8]{};  // the counter cells over it
  int cellCount = 0;
};

// Where the counter's print " N " of `length` characters stands: from
// column 35 of row 7 while it fits the 40 columns, else the print starts a
// new line, at column 1 of row 8.
struct CounterPlace {
  int rowIndex;  // 0: row 7, 1: row 8
  int column;
};
constexpr CounterPlace counterPlace(int length) {
  return itemFits(counterColumn, static_cast<size_t>(length), fourColourColumns)
             ? CounterPlace{0, counterColumn}
             : CounterPlace{1, 1};
}
static_assert(counterPlace(6).rowIndex == 0 && counterPlace(7).rowIndex == 1);
// The last throw whose counter stands on row 7: its print stays there.
constexpr uint64_t lastOnRow7 = 9999;

// The counter's print of throw `number`, as printNumber makes it.
NumberText counterText(Count number) { return formatNumber(workingOf(number)); }
bool operator==(const NumberText& a, const NumberText& b) { return a.view() == b.view(); }

class FastLoop {
 public:
  template <typename Counter>
  void run(Counter& throwNumber, std::array<Counter, 13>& sumCounts);

 private:
  bool suitable() const;
  bool setUp(Count last);
  void drawCell(int rowIndex, int column, int8_t glyph);
  void paintBar(Bar& bar, int top);
  template <typename Counter>
  void sync(Counter& throwNumber, std::array<Counter, 13>& sumCounts, Count next) const;
  void countAlone(Count first, Count next);
  void showLongerPrints(Count first, Count next, uint32_t firstSeed);
  void throwInFull(Count number);

  Bar bars_[13];
  uint16_t cellBars_[2][41]{};  // the sums whose bar a cell lies over, as bits
  int8_t shown_[2][41]{};       // the glyph a cell shows, or unknown
  // The glyphs of a counter's print in the text colour, as the screen layer
  // draws them.
  GlyphCellBytes glyphs_[128]{};
  uint8_t* memory_ = nullptr;
  Count counts_[13]{};
  Count done_ = 0;  // throws this loop has made
  uint32_t seed_ = 0;
  int firstDie_ = 0;
  int secondDie_ = 0;
  Lanes lanes_ = Lanes::scalar;
};

bool FastLoop::suitable() const {
  return textScreen.graphicsMode && textScreen.displayMode != 6 && textScreen.columns == fourColourColumns &&
         graphicsScreen.windowActive && studyVars.throwStep.value == 1.0F &&
         studyVars.barScale.value > 0.0F && std::isfinite(studyVars.barScale.value);
}

// No operation of the loop can fault: the counts are whole numbers a Real
// bounds, every height lies between those of count 1 and of the last throw
// (both tried here, before the loop starts) and no other arithmetic is
// done. So the statement-end checks have nothing to report and are left out.
bool FastLoop::setUp(Count last) {
  for (int sum = 2; sum <= 12; ++sum) {
    Bar& bar = bars_[sum];
    if (!bar.schedule.setUp(sum, counts_[sum], last)) return false;
    bar.cellCount = 0;
    for (int rowIndex = 0; rowIndex < 2; ++rowIndex)
      for (int column = 1; column <= fourColourColumns; ++column) {
        // Pixel columns: a cell is as wide as it is high.
        if (cellPixelRows * column - 1 < bar.schedule.left ||
            cellPixelRows * (column - 1) > bar.schedule.right)
          continue;
        if (bar.cellCount == 8) return false;
        bar.cells[bar.cellCount++] = {static_cast<int8_t>(rowIndex), static_cast<int8_t>(column)};
        cellBars_[rowIndex][column] = static_cast<uint16_t>(cellBars_[rowIndex][column] | 1U << sum);
      }
  }
  if (pendingError.load() != 0) {
    // Not this study's window: the statement-by-statement loop meets the
    // fault where it arises.
    pendingError.store(0);
    return false;
  }
  for (auto& row : shown_)
    for (auto& glyph : row) glyph = unknownGlyph;
  for (const char code : std::string_view(" 0123456789.E+-"))
    glyphs_[static_cast<unsigned char>(code)] =
        glyphCellBytes(static_cast<uint8_t>(code), graphicsScreen.textColour);
  memory_ = machine().display.picture.memory.data();
  return true;
}

// A counter cell is drawn again only where its glyph changed or a bar was
// painted over it: drawing the same glyph gives the same 64 pixels. Bars
// under it lose the rows it covers until their next paint.
void FastLoop::drawCell(int rowIndex, int column, int8_t glyph) {
  assert(glyph > 0);  // a glyph of the counter's print, cached in setUp
  const int row = counterRow + rowIndex;
  uint8_t* at = memory_ + cellPixelRows * (row - 1) * graphicsRowBytes + fourColourCellBytes * (column - 1);
  const GlyphCellBytes& cell = glyphs_[glyph];
  for (int y = 0; y < cellPixelRows; ++y, at += graphicsRowBytes) {
    at[0] = cell.rows[y][0];
    at[1] = cell.rows[y][1];
  }
  shown_[rowIndex][column] = glyph;
  for (unsigned sums = cellBars_[rowIndex][column]; sums != 0; sums &= sums - 1)
    bars_[__builtin_ctz(sums)].schedule.printedOver(cellPixelRows * row - 1);
}

// The bar brought to its top row `top`, as a paint of the whole bar leaves
// it; the counter cells it covers then show something else than a glyph.
void FastLoop::paintBar(Bar& bar, int top) {
  const BarSchedule::Rows rows = bar.schedule.paint(top);
  if (rows.top > rows.bottom) return;
  fillPixelRows(bar.schedule.left, rows.top, bar.schedule.right, rows.bottom, barColour);
  for (int i = 0; i < bar.cellCount; ++i) {
    const Cell& cell = bar.cells[i];
    const int cellTop = cellPixelRows * (counterRow - 1 + cell.rowIndex);
    if (cellTop <= rows.bottom && cellTop + cellPixelRows - 1 >= rows.top)
      shown_[cell.rowIndex][cell.column] = unknownGlyph;
  }
}

// The study's variables as the statement-by-statement loop leaves them with
// `next` the throw about to be made. The dice are small whole numbers (see
// dieLessOne), and so is their sum: every arithmetic and every Real holds
// them exactly.
template <typename Counter>
void FastLoop::sync(Counter& throwNumber, std::array<Counter, 13>& sumCounts, Count next) const {
  store(throwNumber, next);
  throwLoopSettings.fastThrowsMade = done_;
  for (size_t k = 0; k < 13; ++k) store(sumCounts[k], counts_[k]);
  randomSeed = seed_;
  if (done_ == 0) return;
  const int sum = firstDie_ + secondDie_;
  studyVars.firstDie = static_cast<float>(firstDie_);
  studyVars.secondDie = static_cast<float>(secondDie_);
  studyVars.diceSum = static_cast<float>(sum);
  studyVars.sumLimit = 12.0F;
  studyVars.sumStep = 1.0F;
  studyVars.sumIndex = 13.0F;
  studyVars.barHeight = studyVars.barScale * sumCounts[static_cast<size_t>(sum)];
}

// Throws `first` to `next` - 1, whose screens no one sees: their counts and
// the generator, then each bar brought to its new height. What they printed
// lies in the cells of the next throw's print, made in full after them on
// the same row (a stretch never runs across the move to row 8), but for
// prints longer than that one; so their prints need not be made, nor their
// cursor moves, which the next print's own replace.
void FastLoop::countAlone(Count first, Count next) {
  const Count throws = next - first;
  const uint32_t firstSeed = seed_;
  Count before[13];
  std::copy(std::begin(counts_), std::end(counts_), before);
  // A short stretch by the lanes themselves, a long one by the generator's
  // cycle, in the same time for any length.
  if (throws < throwLoopSettings.cycleFrom) {
    uint64_t added[13] = {};
    seed_ = countThrows(lanes_, seed_, static_cast<uint64_t>(throws), added);
    for (int sum = 2; sum <= 12; ++sum) counts_[sum] += added[sum];
  } else {
    seed_ = countThrowsByCycle(seed_, throws, counts_);
  }
  done_ += throws;
  for (int sum = 2; sum <= 12; ++sum) {
    if (counts_[sum] == before[sum]) continue;
    Bar& bar = bars_[sum];
    paintBar(bar, bar.schedule.topAt(counts_[sum]));
  }
  showLongerPrints(first, next, firstSeed);
  // The print, its two cursor moves and the bar of each throw.
  const Count writes = 3 * throws;
  machine().display.skipWrites(writes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(writes));
}

// Where throws `first` to `next` - 1 printed further along row 8 than the
// print of `next` reaches, a cell shows the last of their prints that
// reached it, under the bars of the sums thrown after that print. Their
// texts are those of runs of throws that print alike, found from the last
// one back, each run's first throw by bisection (a later throw never
// prints a smaller number).
void FastLoop::showLongerPrints(Count first, Count next, uint32_t firstSeed) {
  if (next < exponentFormFrom) return;
  int reach = static_cast<int>(counterText(next).length());
  for (Count last = next - 1; reach < longestPrint;) {
    const NumberText text = counterText(last);
    Count low = first;
    Count high = last;
    // Below the exponent form no earlier print is longer than this one.
    while (last >= exponentFormFrom && low < high) {
      const Count middle = low + (high - low) / 2;
      if (counterText(middle) == text)
        high = middle;
      else
        low = middle + 1;
    }
    if (static_cast<int>(text.length()) > reach) {
      // The sums thrown from this run's last print on.
      Count after[13] = {};
      (void)countThrowsByCycle(seedAfter(firstSeed, last - first), next - last, after);
      for (int column = reach + 1; column <= static_cast<int>(text.length()); ++column) {
        drawCell(1, column, text.characters[static_cast<size_t>(column - 1)]);
        const int cellTop = cellPixelRows * counterRow;
        const int cellLeft = cellPixelRows * (column - 1);
        for (unsigned sums = cellBars_[1][column]; sums != 0; sums &= sums - 1) {
          const int sum = __builtin_ctz(sums);
          const BarSchedule& bar = bars_[sum].schedule;
          const int top = std::max(bar.paintedTop(), cellTop);
          const int bottom = std::min(bar.base, cellTop + cellPixelRows - 1);
          if (after[sum] == 0 || top > bottom) continue;
          fillPixelRows(std::max(bar.left, cellLeft), top, std::min(bar.right, cellLeft + cellPixelRows - 1),
                        bottom, barColour);
          shown_[1][column] = unknownGlyph;
        }
      }
      reach = static_cast<int>(text.length());
    }
    if (low == first) break;
    last = low - 1;
  }
}

// One throw as the statement-by-statement loop draws it: the counter
// print with its cursor moves, the dice, the bar of their sum.
void FastLoop::throwInFull(Count number) {
  const NumberText text = counterText(number);
  const int length = static_cast<int>(text.length());
  const auto [rowIndex, column] = counterPlace(length);
  for (int i = 0; i < length; ++i) {
    const auto glyph = static_cast<int8_t>(text.characters[static_cast<size_t>(i)]);
    if (shown_[rowIndex][column + i] != glyph) drawCell(rowIndex, column + i, glyph);
  }
  Display& display = machine().display;
  int row = counterRow + rowIndex;
  int after = column + length;
  if (after > fourColourColumns) {
    row += 1;
    after = 1;
  }
  moveCursorTo(row, after);
  display.wrote();
  moveCursorTo(row + 1, 1);
  display.wrote();

  const uint32_t firstSeed = seedStep(seed_);
  seed_ = seedStep(firstSeed);
  firstDie_ = 1 + dieLessOne(firstSeed);
  secondDie_ = 1 + dieLessOne(seed_);
  // The scan over the sums matches exactly the one sum thrown, and its bar
  // is the only thing painted, from its top row down to the row of height 0.
  const int sum = firstDie_ + secondDie_;
  const Count count = ++counts_[sum];
  ++done_;
  Bar& bar = bars_[sum];
  paintBar(bar, bar.schedule.topAt(count));
  display.wrote();
}

template <typename Counter>
void FastLoop::run(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  throwLoopSettings.fastThrowsMade = 0;
  if (!suitable()) return;
  const Count first = wholeOf(throwNumber);
  const float limit = studyVars.throwLimit.value;
  if (!(limit >= 1.0F)) return;
  // A Real of 1 or more is whole from 2^23 on and below 2^128: its floor
  // is exact as a Count.
  const auto last = static_cast<Count>(limit);
  if (first == 0 || first > last) return;
  for (size_t k = 0; k < 13; ++k) counts_[k] = wholeOf(sumCounts[k]);
  if (!setUp(last)) return;
  seed_ = randomSeed;
  lanes_ = widestLanes(throwLoopSettings.vectorBytesAtMost);
  const Count batch = std::max<Count>(throwLoopSettings.batchThrows, 1);

  VirtualPc& pc = machine();
  for (Count n = first;;) {
    // The counter print, which honours the break key and a close first.
    if (pc.breakFlag.load(std::memory_order_relaxed) != 0 ||
        pc.closeRequested.load(std::memory_order_relaxed)) {
      sync(throwNumber, sumCounts, n);
      // Where the print's own cursor move leaves it; the display cursor stays.
      textScreen.cursorRow = counterRow;
      textScreen.cursorColumn = counterColumn;
      showScreenState();
      honourBreak();
    }
    // Throws n to end - 1 counted alone where nothing looks at their
    // screens: no per-throw hook, no slowed window counting their writes.
    Count end = n;
    if (!throwLoopSettings.afterThrow && !pc.display.slowed()) {
      end = n + std::min(last - n, batch - 1);
      if (n <= lastOnRow7 && end > lastOnRow7) end = lastOnRow7;
      if (end > n) countAlone(n, end);
    }
    throwInFull(end);
    sync(throwNumber, sumCounts, end + 1);
    if (throwLoopSettings.afterThrow) throwLoopSettings.afterThrow();
    if (throwLoopSettings.afterBatch) throwLoopSettings.afterBatch(end);
    if (end == last) break;
    n = end + 1;
  }
}
}  // namespace

void runFastThrows(Real& throwNumber, std::array<Real, 13>& sumCounts) {
  FastLoop().run(throwNumber, sumCounts);
}

void runFastThrows(ExactCounter& throwNumber, std::array<ExactCounter, 13>& sumCounts) {
  FastLoop().run(throwNumber, sumCounts);
}
