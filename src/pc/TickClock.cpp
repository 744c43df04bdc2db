/*
 * Turns the host's local time of day into a tick count by way of microseconds; a count set by
 * standStill() is returned instead, without reading the clock.
 */
#include "pc/TickClock.h"

#include <chrono>
#include <ctime>

uint32_t TickClock::ticksFor(uint64_t microseconds) {
  // ticks = t * 1193180 / 65536, with t in seconds; exact in 128 bits.
  auto scaled = static_cast<unsigned __int128>(microseconds) * 1193180u;
  // The division drops the fraction: one hour is 3,600,000,000 microseconds, or 65543.33 ticks,
  // and gives 65543.
  return static_cast<uint32_t>(scaled / (static_cast<unsigned __int128>(65536) * 1'000'000u));
}

uint32_t TickClock::ticksSinceMidnight() const {
  if (fixed_) return *fixed_;
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm has no fraction of a second, so it comes from the same clock reading.
  auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
  uint64_t sinceMidnight = (static_cast<uint64_t>(local.tm_hour) * 3600 +
                            static_cast<uint64_t>(local.tm_min) * 60 + static_cast<uint64_t>(local.tm_sec)) *
                               1'000'000 +
                           static_cast<uint64_t>(micros);
  return ticksFor(sinceMidnight);
}
