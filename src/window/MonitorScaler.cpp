#include "window/MonitorScaler.h"

#include <algorithm>

std::vector<ScaleTap> scaleTaps(int sources, int outputs) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(outputs, 0)));
  if (sources <= 0 || outputs <= 0) return taps;
  const int64_t factor = (outputs + sources - 1) / sources;
  const int64_t middle = sources * factor;  // the size after the whole factor
  for (int64_t i = 0; i < outputs; ++i) {
    // The centre of output pixel i on the scaled-up picture, in 256ths of
    // its pixels and counted from their centres, as linear filtering does.
    int64_t at = std::max<int64_t>(((2 * i + 1) * middle * 256) / (2 * outputs) - 128, 0);
    int64_t left = std::min(at >> 8, middle - 1);
    int64_t right = std::min(left + 1, middle - 1);
    ScaleTap tap;
    tap.first = static_cast<int>(left / factor);
    tap.second = static_cast<int>(right / factor);
    tap.weight = tap.first == tap.second ? 0 : static_cast<int>(at & 255);
    taps[static_cast<size_t>(i)] = tap;
  }
  return taps;
}
