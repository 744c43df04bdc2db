#include "study/CycleCounts.h"

#include "study/Dice.h"
#include "study/ThrowCounts.h"

// Interim: whole periods by one count of the cycle, the rest by the lanes.
uint32_t countThrowsByCycle(uint32_t seed, Count throws, Count* counts) {
  constexpr uint64_t period = uint64_t{1} << 31;
  const Count periods = throws / period;
  auto rest = static_cast<uint64_t>(throws % period);
  if (periods != 0) {
    uint64_t whole[13] = {};
    (void)countThrows(widestLanes(64), seed, period, whole);
    for (int sum = 2; sum <= 12; ++sum) counts[sum] += periods * whole[sum];
  }
  uint64_t added[13] = {};
  seed = countThrows(widestLanes(64), seed, rest, added);
  for (int sum = 2; sum <= 12; ++sum) counts[sum] += added[sum];
  return seed;
}

uint32_t cyclePosition(uint32_t state) {
  uint32_t at = 0;
  uint32_t distance = 0;
  SeedMap power = seedStep;
  for (uint32_t bit = 1; at != state; bit <<= 1, power = composed(power, power))
    if (((at ^ state) & bit) != 0) {
      at = power(at);
      distance |= bit;
    }
  return distance;
}
