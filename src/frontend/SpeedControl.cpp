#include "frontend/SpeedControl.h"

#include <array>

// A throw takes two or three writes, so the last steps show about one
// throw a frame.
static constexpr std::array<uint32_t, 8> writeLimits = {0, 4096, 1024, 256, 64, 16, 4, 2};
static constexpr int slowest = static_cast<int>(writeLimits.size()) - 1;
static_assert(slowest == SpeedControl::slowestStep);

void SpeedControl::slower() {
  if (step_ < slowest) ++step_;
}

void SpeedControl::faster() {
  if (step_ > 0) --step_;
}

uint32_t SpeedControl::writesPerFrame() const { return writeLimits[static_cast<size_t>(step_)]; }

std::string SpeedControl::describe() const {
  if (step_ == 0) return "full speed";
  return "slowed " + std::to_string(step_) + "/" + std::to_string(slowest);
}
