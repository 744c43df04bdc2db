#pragma once
#include <cstdint>

#include "runtime/Working.h"
#include "study/Count.h"

// The working value nearest to a count (ties to even), as loading the count
// into the working format gives it: exact below 2^64.
inline Working workingOf(Count count) {
  if (count == 0) return Working(Ext80{});
  const auto high64 = static_cast<uint64_t>(count >> 64);
  const int high =
      high64 != 0 ? 127 - __builtin_clzll(high64) : 63 - __builtin_clzll(static_cast<uint64_t>(count));
  if (high <= 63)
    return Working(Ext80{static_cast<uint64_t>(count) << (63 - high), static_cast<uint16_t>(16383 + high)});
  const int shift = high - 63;
  auto significand = static_cast<uint64_t>(count >> shift);
  const Count rest = count & ((Count{1} << shift) - 1);
  const Count half = Count{1} << (shift - 1);
  int exponent = high;
  if (rest > half || (rest == half && (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = uint64_t{1} << 63;
      ++exponent;
    }
  }
  return Working(Ext80{significand, static_cast<uint16_t>(16383 + exponent)});
}

// A counter of the study past the counts a Real holds exactly (2^24): it
// counts by one for every count a Real takes. The statements read it as
// the working value nearest to it; the loop's test compares it exactly.
struct ExactCounter {
  Count value = 0;
  operator Working() const { return workingOf(value); }  // NOLINT(google-explicit-constructor)
};

// Whether a count limit, a Real, lies below the counter: exact, where the
// working value of a counter past 2^64 would round.
inline bool operator<(const Real& limit, const ExactCounter& counter) {
  const float value = limit.value;
  if (!(value >= 0.0F)) return true;  // a limit below 0 or not a number: no count is below it
  // Every Real of 1 or more is a whole number of at most 128 bits, exact as
  // a Count, and it lies below a whole number exactly where its floor does.
  return static_cast<Count>(value) < counter.value;
}
