#include "study/FastSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pc/Font.h"
#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/ProgramState.h"
#include "runtime/RunTimeError.h"
#include "screen/GraphicsScreen.h"
#include "screen/TextScreen.h"
#include "study/Dice.h"
#include "study/ThrowCounts.h"

// Why the fast loop draws what the statement-by-statement loop draws:
//  - The dice: r = k * 2^-31 exactly (k the seed's upper 31 bits), so r * 6 =
//    6k * 2^-31 is exact in the working format (6k < 2^34), its floor is
//    (6k) >> 31 and 1 plus that, and the sum of two, are small integers that
//    every arithmetic and every Real holds exactly.
//  - The scan over the sums matches exactly the one sum thrown; its bar is
//    the only thing painted, from its top row down to the row of height 0.
//  - The top row depends on the count alone, and never moves down as the
//    count grows: the product, both roundings of the height, the mapping to
//    a row (a positive scale) and the rounding to a pixel are all monotone.
//    So it is worked out, with the study's own arithmetic, only at the
//    counts where it changes, and only the rows a bar grew by are painted,
//    with the rows under counter cells printed over it since its last paint.
//  - A counter cell is drawn again only when its character changed or a bar
//    was painted over it: drawing the same glyph gives the same 64 pixels.
//  - No operation of the loop can fault: the counts stay below 2^49, every
//    height lies between those of count 1 and of the last throw (both tried
//    before the loop starts, see below) and no other arithmetic is done.
//    So the statement-end checks have nothing to report and are left out.
namespace {
// Below 2^49 a throw number is a whole number of at most 15 digits, which
// the formatter prints as those digits alone.
constexpr uint64_t fastThrowLimit = uint64_t{1} << 49;
constexpr uint64_t never = UINT64_MAX;
constexpr int barColour = 2;
constexpr int8_t unknownGlyph = -1;

uint64_t wholeOf(const Real& r) { return static_cast<uint64_t>(r.value); }
uint64_t wholeOf(const Working& w) {
  unsigned flags = 0;
  return static_cast<uint64_t>(arithmetic->toInteger(w.bits(), Rounding::nearest, 64, flags));
}
Working workingOf(uint64_t v) { return Working(arithmetic->fromInteger(static_cast<int64_t>(v))); }
void store(Real& r, uint64_t v) { r = static_cast<float>(v); }  // below 2^24 + 2 here: exact
void store(Working& w, uint64_t v) { w = workingOf(v); }

// A counter cell: row 7 (index 0) or 8 (index 1), column 1 to 40.
struct Cell {
  int8_t rowIndex;
  int8_t column;
};

struct Bar {
  Working rightEdge;  // the sum plus 0.5, as the box is given
  int left = 0;
  int right = 0;
  int base = 0;  // the row of height 0
  // Rows paintedTop..base hold the bar, but for counter cells printed over
  // it since, which reach down to damageBottom at most.
  int paintedTop = 0;
  int damageBottom = -1;
  // The count from which the top row is higher than paintedTop.
  uint64_t nextChange = 0;
  uint64_t gap = 1;
  Cell cells[8]{};
  int cellCount = 0;
};

class FastLoop {
 public:
  template <typename Counter>
  void run(Counter& throwNumber, std::array<Counter, 13>& sumCounts);

 private:
  bool suitable() const;
  bool setUp(uint64_t last);
  int topOf(const Bar& bar, uint64_t count) const;
  uint64_t nextChange(Bar& bar, uint64_t count, int top) const;
  void drawCell(int rowIndex, int column, int8_t glyph);
  void paintBar(Bar& bar, int top);
  template <typename Counter>
  void sync(Counter& throwNumber, std::array<Counter, 13>& sumCounts, uint64_t next) const;
  void setDigits(uint64_t value);
  void countAlone(uint64_t throws);
  void throwInFull();

  Bar bars_[13];
  uint16_t cellBars_[2][41]{};  // the sums whose bar a cell lies over, as bits
  int8_t shown_[2][41]{};       // the glyph a cell shows, or unknown
  // A cell of the counter may show something else than its text.
  bool counterStale_ = true;
  // The two bytes of each pixel row of the blank and the digits, as the
  // screen layer draws them in the text colour.
  uint8_t glyphBytes_[128][8][2]{};
  uint8_t* memory_ = nullptr;
  uint64_t counts_[13]{};
  uint64_t last_ = 0;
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
  return textScreen.graphicsMode && textScreen.displayMode != 6 && textScreen.columns == 40 &&
         graphicsScreen.windowActive && study.throwStep.value == 1.0F && study.barScale.value > 0.0F &&
         std::isfinite(study.barScale.value);
}

int FastLoop::topOf(const Bar& bar, uint64_t count) const {
  Real height;
  height = study.barScale * workingOf(count);
  return std::max<int>(worldToPixel(bar.rightEdge, height).row, 0);
}

// The least count above `count` whose top row is above `top`. The rows of a
// bar change at nearly even steps, so the search starts one last gap on,
// widens by doubling until the change is between two tried counts, then
// halves; mostly two tries.
uint64_t FastLoop::nextChange(Bar& bar, uint64_t count, int top) const {
  if (top == 0 || count >= last_) return never;
  // Tried counts: topOf(low) == top (count itself is known), topOf(high) < top.
  uint64_t low = count;
  uint64_t high = last_ - count > bar.gap ? count + bar.gap : last_;
  uint64_t step = 1;
  if (topOf(bar, high) < top) {
    while (high - low > 1) {
      const uint64_t below = high - low > step ? high - step : low + 1;
      if (topOf(bar, below) == top) {
        low = below;
        break;
      }
      high = below;
      step *= 2;
    }
  } else {
    low = high;
    for (;;) {
      if (low == last_) return never;
      high = last_ - low > step ? low + step : last_;
      if (topOf(bar, high) < top) break;
      low = high;
      step *= 2;
    }
  }
  while (high - low > 1) {
    const uint64_t middle = low + (high - low) / 2;
    if (topOf(bar, middle) < top)
      high = middle;
    else
      low = middle;
  }
  bar.gap = high - count;
  return high;
}

bool FastLoop::setUp(uint64_t last) {
  last_ = last;
  for (int sum = 2; sum <= 12; ++sum) {
    Bar& bar = bars_[sum];
    Real index = static_cast<float>(sum);
    bar.rightEdge = index + Working(0.5);
    PixelPoint bottomLeft = worldToPixel(index, Working(0));
    PixelPoint topRight = worldToPixel(bar.rightEdge, Working(0));
    int left = std::min(bottomLeft.column, topRight.column);
    int right = std::max(bottomLeft.column, topRight.column);
    if (right < 0 || left > 319 || bottomLeft.row < 0 || bottomLeft.row > 199) return false;
    bar.left = std::max(left, 0);
    bar.right = std::min(right, 319);
    bar.base = bottomLeft.row;
    // Heights from count 1 to the last throw's lie between these two, so if
    // neither faults none does, and the bar grows upwards from its base.
    Real height;
    height = study.barScale * Working(1);
    if (worldToPixel(bar.rightEdge, height).row > bar.base) return false;
    (void)topOf(bar, std::max<uint64_t>(last, 1));
    bar.paintedTop = bar.base + 1;
    bar.damageBottom = -1;
    bar.nextChange = counts_[sum] + 1;
    bar.gap = 1;
    bar.cellCount = 0;
    for (int rowIndex = 0; rowIndex < 2; ++rowIndex)
      for (int column = 1; column <= 40; ++column) {
        if (8 * column - 1 < bar.left || 8 * (column - 1) > bar.right) continue;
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
  const unsigned colour = graphicsScreen.textColour & 3U;
  for (unsigned code : {unsigned{' '}, 48U, 49U, 50U, 51U, 52U, 53U, 54U, 55U, 56U, 57U})
    for (int y = 0; y < 8; ++y)
      for (int half = 0; half < 2; ++half) {
        const unsigned nibble = half == 0 ? cp437Font[code][y] >> 4 : cp437Font[code][y] & 15U;
        unsigned byte = 0;
        for (int bit = 0; bit < 4; ++bit)
          if ((nibble & (8U >> bit)) != 0) byte |= colour << (6 - 2 * bit);
        glyphBytes_[code][y][half] = static_cast<uint8_t>(byte);
      }
  memory_ = machine().display.picture.memory.data();
  return true;
}

void FastLoop::drawCell(int rowIndex, int column, int8_t glyph) {
  const int row = 7 + rowIndex;
  uint8_t* at = memory_ + 8 * (row - 1) * 80 + 2 * (column - 1);
  for (int y = 0; y < 8; ++y, at += 80) {
    at[0] = glyphBytes_[glyph][y][0];
    at[1] = glyphBytes_[glyph][y][1];
  }
  shown_[rowIndex][column] = glyph;
  const int cellBottom = 8 * row - 1;
  for (unsigned sums = cellBars_[rowIndex][column]; sums != 0; sums &= sums - 1) {
    Bar& bar = bars_[__builtin_ctz(sums)];
    if (cellBottom >= bar.paintedTop)
      bar.damageBottom = std::max(bar.damageBottom, std::min(cellBottom, bar.base));
  }
}

void FastLoop::paintBar(Bar& bar, int top) {
  const int bottom = std::max(bar.paintedTop - 1, bar.damageBottom);
  if (top <= bottom) {
    fillPixelRows(bar.left, top, bar.right, bottom, barColour);
    for (int i = 0; i < bar.cellCount; ++i) {
      const Cell& cell = bar.cells[i];
      const int cellTop = 8 * (6 + cell.rowIndex);
      if (cellTop <= bottom && cellTop + 7 >= top) {
        shown_[cell.rowIndex][cell.column] = unknownGlyph;
        counterStale_ = true;
      }
    }
  }
  bar.paintedTop = top;
  bar.damageBottom = -1;
}

// The study's variables as the statement-by-statement loop leaves them with
// `next` the throw about to be made.
template <typename Counter>
void FastLoop::sync(Counter& throwNumber, std::array<Counter, 13>& sumCounts, uint64_t next) const {
  store(throwNumber, next);
  throwLoopSettings.fastThrowsMade = done_;
  for (size_t k = 0; k < 13; ++k) store(sumCounts[k], counts_[k]);
  randomSeed = seed_;
  if (done_ == 0) return;
  const int sum = firstDie_ + secondDie_;
  study.firstDie = static_cast<float>(firstDie_);
  study.secondDie = static_cast<float>(secondDie_);
  study.diceSum = static_cast<float>(sum);
  study.sumLimit = 12.0F;
  study.sumStep = 1.0F;
  study.sumIndex = 13.0F;
  study.barHeight = study.barScale * sumCounts[static_cast<size_t>(sum)];
}

void FastLoop::setDigits(uint64_t value) {
  char reversed[16];
  digitCount_ = 0;
  for (; value != 0; value /= 10) reversed[digitCount_++] = static_cast<char>('0' + value % 10);
  for (int i = 0; i < digitCount_; ++i) digits_[i] = reversed[digitCount_ - 1 - i];
}

// Throws whose screen no one sees: their counts and the generator, then
// each bar brought to its new height. What they printed is all overwritten
// by the next throw's counter, which is made in full.
void FastLoop::countAlone(uint64_t throws) {
  uint64_t before[13];
  std::copy(std::begin(counts_), std::end(counts_), before);
  seed_ = countThrows(lanes_, seed_, throws, counts_);
  done_ += throws;
  for (int sum = 2; sum <= 12; ++sum) {
    const uint64_t count = counts_[sum];
    if (count == before[sum]) continue;
    Bar& bar = bars_[sum];
    int top = bar.paintedTop;
    if (count >= bar.nextChange) {
      top = topOf(bar, count);
      bar.nextChange = nextChange(bar, count, top);
    }
    paintBar(bar, top);
  }
  counterStale_ = true;
  // The print, its two cursor moves and the bar of each throw.
  machine().display.skipWrites(3 * throws);
}

// One throw as the statement-by-statement loop draws it: the counter
// print with its cursor moves, the dice, the bar of their sum.
void FastLoop::throwInFull() {
  // " 9999 " still fits at column 35 of 40; a longer text starts a new line.
  const int length = digitCount_ + 2;
  const bool high = length <= 6;
  const int rowIndex = high ? 0 : 1;
  const int column = high ? 35 : 1;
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
  Display& display = machine().display;
  int row = 7 + rowIndex;
  int after = column + length;
  if (after > 40) {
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
  const int sum = firstDie_ + secondDie_;
  const uint64_t count = ++counts_[sum];
  ++done_;
  Bar& bar = bars_[sum];
  int top = bar.paintedTop;
  if (count >= bar.nextChange) {
    top = topOf(bar, count);
    bar.nextChange = nextChange(bar, count, top);
  }
  paintBar(bar, top);
  display.wrote();
}

template <typename Counter>
void FastLoop::run(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  throwLoopSettings.fastThrowsMade = 0;
  if (!suitable()) return;
  const uint64_t first = wholeOf(throwNumber);
  const double limit = std::floor(static_cast<double>(study.throwLimit.value));
  if (!(limit >= 1.0)) return;
  const uint64_t handOver = std::min(throwLoopSettings.handOverAt, fastThrowLimit);
  const uint64_t last = limit >= static_cast<double>(handOver) ? handOver - 1 : static_cast<uint64_t>(limit);
  if (first == 0 || first > last) return;
  for (size_t k = 0; k < 13; ++k) counts_[k] = wholeOf(sumCounts[k]);
  if (!setUp(last)) return;
  seed_ = randomSeed;
  lanes_ = widestLanes();
  setDigits(first);
  // The last throw whose counter stands on row 7: its print stays there.
  constexpr uint64_t lastOnRow7 = 9999;
  const uint64_t batch = std::max<uint64_t>(throwLoopSettings.batchThrows, 1);

  VirtualPc& pc = machine();
  for (uint64_t n = first;;) {
    // The counter print, which honours the break key and a close first.
    if (pc.breakFlag.load(std::memory_order_relaxed) != 0 ||
        pc.closeRequested.load(std::memory_order_relaxed)) {
      sync(throwNumber, sumCounts, n);
      // Where the print's own cursor move leaves it; the display cursor stays.
      textScreen.cursorRow = 7;
      textScreen.cursorColumn = 35;
      showScreenState();
      honourBreak();
    }
    // Throws n to end - 1 counted alone, where nothing needs their screens.
    uint64_t end = n;
    if (throwLoopSettings.afterThrow == nullptr && !pc.display.slowed()) {
      end = n + std::min(last - n, batch - 1);
      if (n <= lastOnRow7 && end > lastOnRow7) end = lastOnRow7;
      if (end > n) {
        countAlone(end - n);
        setDigits(end);
      }
    }
    throwInFull();
    sync(throwNumber, sumCounts, end + 1);
    if (throwLoopSettings.afterThrow != nullptr) throwLoopSettings.afterThrow();
    if (throwLoopSettings.afterBatch != nullptr) throwLoopSettings.afterBatch(end);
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
