#include "study/BarSchedule.h"

#include <algorithm>
#include <cassert>

#include "runtime/RuntimeState.h"
#include "screen/GraphicsScreen.h"
#include "study/ExactCounter.h"
#include "study/StudyState.h"

bool BarSchedule::setUp(int sum, Count count, Count last) {
  Real index = static_cast<float>(sum);
  rightEdge_ = index + Working(0.5);
  const PixelPoint bottomLeft = worldToPixel(index, Working(0));
  const PixelPoint topRight = worldToPixel(rightEdge_, Working(0));
  const int leftmost = std::min(bottomLeft.column, topRight.column);
  const int rightmost = std::max(bottomLeft.column, topRight.column);
  if (rightmost < 0 || leftmost > 319 || bottomLeft.row < 0 || bottomLeft.row > 199) return false;
  left = std::max(leftmost, 0);
  right = std::min(rightmost, 319);
  base = bottomLeft.row;
  last_ = last;
  // Heights from count 1 to the last lie between these two, so if neither
  // faults none does; and the bar must grow upwards from its base.
  if (topOf(1) > base) return false;
  (void)topOf(std::max<Count>(last, 1));
  paintedTop_ = base + 1;
  damageBottom_ = -1;
  top_ = paintedTop_;
  changeAt_ = count + 1;
  gap_ = 1;
  return true;
}

int BarSchedule::topOf(Count count) const {
  Real height;
  height = studyVars.barScale * workingOf(count);
  return std::max<int>(worldToPixel(rightEdge_, height).row, 0);
}

// The rows of a bar change at nearly even steps, so the search starts one
// last gap on, widens by doubling until the change lies between two tried
// counts, then halves; mostly two tries.
Count BarSchedule::nextChange(Count count, int top) {
  if (top == 0 || count >= last_) return never;
  // Tried counts: topOf(low) == top (count itself is known), topOf(high) < top.
  Count low = count;
  Count high = last_ - count > gap_ ? count + gap_ : last_;
  Count step = 1;
  if (topOf(high) < top) {
    while (high - low > 1) {
      const Count below = high - low > step ? high - step : low + 1;
      if (topOf(below) == top) {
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
      if (topOf(high) < top) break;
      low = high;
      step *= 2;
    }
  }
  while (high - low > 1) {
    const Count middle = low + (high - low) / 2;
    if (topOf(middle) < top)
      high = middle;
    else
      low = middle;
  }
  // The top only rises: the change is the first count above `top`.
  assert(topOf(high) < top && topOf(high - 1) == top);
  gap_ = high - count;
  return high;
}

void BarSchedule::printedOver(int cellBottom) {
  if (cellBottom >= paintedTop_) damageBottom_ = std::max(damageBottom_, std::min(cellBottom, base));
}

BarSchedule::Rows BarSchedule::paint(int top) {
  // A bar never shrinks, so the rows above the last paint and the damaged
  // ones are all that differ from a paint of the whole bar.
  assert(top <= paintedTop_);
  const Rows rows{top, std::max(paintedTop_ - 1, damageBottom_)};
  paintedTop_ = top;
  damageBottom_ = -1;
  return rows;
}
