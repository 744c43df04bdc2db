#include "study/FastSimulation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "pc/Host.h"
#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/RunTimeError.h"
#include "runtime/RuntimeState.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/ScreenState.h"
#include "screen/TextScreen.h"
#include "study/BarSchedule.h"
#include "study/Dice.h"
#include "study/Simulation.h"
#include "study/StudyState.h"
#include "study/ThrowCounts.h"

// The throws of a study as the statement-by-statement loop makes them, with
// the screen, the study's variables and the display writes it leaves after
// each throw; each reason why they are the same stands beside its code.
namespace {
// Below 2^49 a throw number is a whole number of at most 15 digits, which
// the formatter prints as those digits alone.
constexpr uint64_t fastThrowLimit = uint64_t{1} << 49;
constexpr int barColour = 2;
constexpr int8_t unknownGlyph = -1;

uint64_t wholeOf(const Real& r) { return static_cast<uint64_t>(r.value); }
uint64_t wholeOf(const Working& w) {
  unsigned flags = 0;
  return static_cast<uint64_t>(currentArithmetic->toInteger(w.bits(), Rounding::nearest, 64, flags));
}
Working workingOf(uint64_t v) { return Working(currentArithmetic->fromInteger(static_cast<int64_t>(v))); }
void store(Real& r, uint64_t v) { r = static_cast<float>(v); }  // below 2^24 + 2 here: exact
void store(Working& w, uint64_t v) { w = workingOf(v); }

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

class FastLoop {
 public:
  template <typename Counter>
  void run(Counter& throwNumber, std::array<Counter, 13>& sumCounts);

 private:
  bool suitable() const;
  bool setUp(uint64_t last);
  void drawCell(int rowIndex, int column, int8_t glyph);
  void paintBar(Bar& bar, int top);
  template <typename Counter>
  void sync(Counter& throwNumber, std::array<Counter, 13>& sumCounts, uint64_t next) const;
  void setDigits(uint64_t value);
  uint64_t countAlone(uint64_t throws, Host::ThrowStretch stretch, uint64_t batchAlone);
  uint64_t countedByHost(uint64_t throws, Host::ThrowStretch stretch);
  void throwInFull();

  Bar bars_[13];
  uint16_t cellBars_[2][41]{};  // the sums whose bar a cell lies over, as bits
  int8_t shown_[2][41]{};       // the glyph a cell shows, or unknown
  // A cell of the counter may show something else than its text.
  bool counterStale_ = true;
  // The blank and the digits in the text colour, as the screen layer draws them.
  GlyphCellBytes glyphs_[128]{};
  uint8_t* memory_ = nullptr;
  uint64_t counts_[13]{};
  uint64_t done_ = 0;  // throws this loop has made
  uint32_t seed_ = 0;
  int firstDie_ = 0;
  int secondDie_ = 0;
  Lanes lanes_ = Lanes::scalar;
  // The throw number's digits, most significant first, advanced by one a
  // throw; the first that the last step changed.
  char digits_[16] = {};
  int digitCount_ = 0;
  int firstChanged_ = 0;
};

bool FastLoop::suitable() const {
  return textScreen.graphicsMode && textScreen.displayMode != 6 && textScreen.columns == fourColourColumns &&
         graphicsScreen.windowActive && studyVars.throwStep.value == 1.0F &&
         studyVars.barScale.value > 0.0F && std::isfinite(studyVars.barScale.value);
}

// No operation of the loop can fault: the counts stay below 2^49, every
// height lies between those of count 1 and of the last throw (both tried
// here, before the loop starts) and no other arithmetic is done. So the
// statement-end checks have nothing to report and are left out.
bool FastLoop::setUp(uint64_t last) {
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
  counterStale_ = true;
  for (unsigned code : {unsigned{' '}, 48U, 49U, 50U, 51U, 52U, 53U, 54U, 55U, 56U, 57U})
    glyphs_[code] = glyphCellBytes(static_cast<uint8_t>(code), graphicsScreen.textColour);
  memory_ = machine().display.picture.memory.data();
  return true;
}

// A counter cell is drawn again only where its glyph changed or a bar was
// painted over it: drawing the same glyph gives the same 64 pixels. Bars
// under it lose the rows it covers until their next paint.
void FastLoop::drawCell(int rowIndex, int column, int8_t glyph) {
  assert(glyph == ' ' || (glyph >= '0' && glyph <= '9'));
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
    if (cellTop <= rows.bottom && cellTop + cellPixelRows - 1 >= rows.top) {
      shown_[cell.rowIndex][cell.column] = unknownGlyph;
      counterStale_ = true;
    }
  }
}

// The study's variables as the statement-by-statement loop leaves them with
// `next` the throw about to be made. The dice are small whole numbers (see
// dieLessOne), and so are their sum and every count below 2^49: every
// arithmetic and every Real holds them exactly.
template <typename Counter>
void FastLoop::sync(Counter& throwNumber, std::array<Counter, 13>& sumCounts, uint64_t next) const {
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

void FastLoop::setDigits(uint64_t value) {
  char reversed[16];
  digitCount_ = 0;
  for (; value != 0; value /= 10) reversed[digitCount_++] = static_cast<char>('0' + value % 10);
  for (int i = 0; i < digitCount_; ++i) digits_[i] = reversed[digitCount_ - 1 - i];
}

// Throws whose screens no one sees: their counts and the generator, then
// each bar brought to its new height. Everything they printed lies in the
// cells of the next throw's counter print, which is made in full after
// them on the same row (a batch never runs across the move to row 8), so
// their prints need not be made; nor do their cursor moves, which the next
// print's own replace. A host may count the first throws of a stretch
// alone, or none; returns how many were counted.
uint64_t FastLoop::countAlone(uint64_t throws, Host::ThrowStretch stretch, uint64_t batchAlone) {
  uint64_t before[13];
  std::copy(std::begin(counts_), std::end(counts_), before);
  if (const uint64_t first = countedByHost(throws, stretch); first != 0) {
    throws = first;
  } else {
    // A stretch the host did not count is a batch's worth here: as long,
    // it would keep the break key waiting.
    throws = std::min(throws, batchAlone);
    seed_ = countThrows(lanes_, seed_, throws, counts_);
  }
  done_ += throws;
  for (int sum = 2; sum <= 12; ++sum) {
    if (counts_[sum] == before[sum]) continue;
    Bar& bar = bars_[sum];
    paintBar(bar, bar.schedule.topAt(counts_[sum]));
  }
  // The throw number moved on by the batch: each cell of the next print is
  // compared with what it shows.
  counterStale_ = true;
  // The print, its two cursor moves and the bar of each throw.
  machine().display.skipWrites(3 * throws);
  return throws;
}

// A long stretch, or its first throws, counted where the host counts it
// (other threads). The counts depend only on the seed at the start, and the
// seed after them is the jump of their throws; counts that do not add up to
// the throws the host says it counted are not taken.
uint64_t FastLoop::countedByHost(uint64_t throws, Host::ThrowStretch stretch) {
  if (stretch.most == 0 || throws < stretch.least || throws > stretch.most) return 0;
  uint64_t added[13] = {};
  const uint64_t counted = machine().host.countThrows(seed_, throws, added);
  if (counted == 0 || counted > throws) return 0;
  uint64_t total = 0;
  for (int sum = 2; sum <= 12; ++sum) total += added[sum];
  if (total != counted || added[0] != 0 || added[1] != 0) return 0;
  for (int sum = 2; sum <= 12; ++sum) counts_[sum] += added[sum];
  seed_ = seedSteps(2 * counted)(seed_);
  return counted;
}

// One throw as the statement-by-statement loop draws it: the counter
// print with its cursor moves, the dice, the bar of their sum.
void FastLoop::throwInFull() {
  const int length = digitCount_ + 2;
  const auto [rowIndex, column] = counterPlace(length);
  if (counterStale_) {
    const int8_t* shown = shown_[rowIndex] + column;
    if (shown[0] != ' ') drawCell(rowIndex, column, ' ');
    for (int i = 0; i < digitCount_; ++i)
      if (shown[1 + i] != digits_[i]) drawCell(rowIndex, column + 1 + i, static_cast<int8_t>(digits_[i]));
    if (shown[length - 1] != ' ') drawCell(rowIndex, column + length - 1, ' ');
    counterStale_ = false;
  } else {
    // Only the digits the last step changed differ from what the cells show.
    for (int i = firstChanged_; i < digitCount_; ++i)
      drawCell(rowIndex, column + 1 + i, static_cast<int8_t>(digits_[i]));
  }
#ifndef NDEBUG
  for (int i = 0; i < length; ++i)
    assert(shown_[rowIndex][column + i] == (i == 0 || i == length - 1 ? ' ' : digits_[i - 1]));
#endif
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

  // The next throw number.
  int d = digitCount_ - 1;
  while (d >= 0 && digits_[d] == '9') digits_[d--] = '0';
  if (d >= 0) {
    ++digits_[d];
    firstChanged_ = d;
  } else {
    for (int i = digitCount_; i > 0; --i) digits_[i] = digits_[i - 1];
    digits_[0] = '1';
    ++digitCount_;
    counterStale_ = true;  // one cell longer, or on the next row
  }

  const uint32_t firstSeed = seedStep(seed_);
  seed_ = seedStep(firstSeed);
  firstDie_ = 1 + dieLessOne(firstSeed);
  secondDie_ = 1 + dieLessOne(seed_);
  // The scan over the sums matches exactly the one sum thrown, and its bar
  // is the only thing painted, from its top row down to the row of height 0.
  const int sum = firstDie_ + secondDie_;
  const uint64_t count = ++counts_[sum];
  ++done_;
  Bar& bar = bars_[sum];
  paintBar(bar, bar.schedule.topAt(count));
  display.wrote();
}

template <typename Counter>
void FastLoop::run(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  throwLoopSettings.fastThrowsMade = 0;
  if (!suitable()) return;
  const uint64_t first = wholeOf(throwNumber);
  const double limit = std::floor(static_cast<double>(studyVars.throwLimit.value));
  if (!(limit >= 1.0)) return;
  const uint64_t handOver = std::min(throwLoopSettings.handOverAt, fastThrowLimit);
  const uint64_t last = limit >= static_cast<double>(handOver) ? handOver - 1 : static_cast<uint64_t>(limit);
  if (first == 0 || first > last) return;
  for (size_t k = 0; k < 13; ++k) counts_[k] = wholeOf(sumCounts[k]);
  if (!setUp(last)) return;
  seed_ = randomSeed;
  lanes_ = widestLanes(throwLoopSettings.vectorBytesAtMost);
  setDigits(first);
  const uint64_t batch = std::max<uint64_t>(throwLoopSettings.batchThrows, 1);

  VirtualPc& pc = machine();
  for (uint64_t n = first;;) {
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
    uint64_t end = n;
    if (!throwLoopSettings.afterThrow && !pc.display.slowed()) {
      // A stretch long enough for the host to count elsewhere, or a batch.
      Host::ThrowStretch stretch = pc.host.throwStretch(last - n);
      if (stretch.most == 0 || last - n < stretch.least) stretch = {};
      end = n + std::min(last - n, stretch.most != 0 ? stretch.most : batch - 1);
      if (n <= lastOnRow7 && end > lastOnRow7) end = lastOnRow7;
      if (end > n) {
        end = n + countAlone(end - n, stretch, std::max<uint64_t>(batch - 1, 1));
        setDigits(end);
      }
    }
    throwInFull();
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

void runFastThrows(Working& throwNumber, std::array<Working, 13>& sumCounts) {
  FastLoop().run(throwNumber, sumCounts);
}
