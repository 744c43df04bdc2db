#pragma once
#include <cstdint>

#include "runtime/Working.h"
#include "study/Count.h"

// Where the top row of a sum's frequency bar stands for each count, and
// which rows a paint must fill.
//
// The top row depends on the count alone and never moves down as the count
// grows: the product by a positive scale, both roundings of the height, the
// mapping to a row and the rounding to a pixel are all monotone. So it is
// worked out, with the study's own arithmetic, only at the counts where it
// changes, and a paint fills only the rows the bar grew by, with the rows
// that counter cells were printed over since its last paint.
class BarSchedule {
 public:
  static constexpr Count never = ~Count{0};

  // For the bar of `sum` under the study's scale and window, up to count
  // `last`, starting from `count`: false where the bar is off the screen or
  // does not grow upwards from its base, so the fast loop cannot draw it.
  bool setUp(int sum, Count count, Count last);

  // The top row of the bar at `count` (>= 1), clipped at row 0 as the box.
  [[nodiscard]] int topOf(Count count) const;
  // The least count above `count` whose top row is above `top`, the top at
  // `count`; never where there is none up to the last count.
  Count nextChange(Count count, int top);
  // The top row at `count`, which is never below the count the last call
  // was given: worked out only where it changes.
  int topAt(Count count) {
    if (count >= changeAt_) {
      top_ = topOf(count);
      changeAt_ = nextChange(count, top_);
    }
    return top_;
  }

  // A counter cell whose lowest row is `cellBottom` was printed: the bar's
  // rows under it need painting again.
  void printedOver(int cellBottom);
  // The rows the next paint at `top` fills, top..bottom (none where bottom
  // < top), after which all rows top..base hold the bar.
  struct Rows {
    int top;
    int bottom;
  };
  Rows paint(int top);

  int left = 0;
  int right = 0;
  int base = 0;  // the row of height 0
  [[nodiscard]] int paintedTop() const { return paintedTop_; }

 private:
  Working rightEdge_;  // the sum plus 0.5, as the box is given
  Count last_ = 0;
  Count changeAt_ = 0;
  int top_ = 0;
  // The last step between changes, where the search for the next starts.
  Count gap_ = 1;
  // Rows paintedTop_..base hold the bar, but for counter cells printed over
  // it since, which reach down to damageBottom_ at most.
  int paintedTop_ = 0;
  int damageBottom_ = -1;
};
