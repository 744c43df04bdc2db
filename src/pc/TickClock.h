#pragma once
#include <cstdint>
#include <optional>

// The BIOS tick count: whole 1193180/65536-Hz ticks since local midnight,
// from the host's clock or standing still at a given count.
class TickClock {
 public:
  void standStill(uint32_t ticks) { fixed_ = ticks; }
  void run() { fixed_.reset(); }
  [[nodiscard]] uint32_t ticksSinceMidnight() const;
  // Ticks for a time of day given in microseconds since midnight.
  static uint32_t ticksFor(uint64_t microsecondsSinceMidnight);

 private:
  std::optional<uint32_t> fixed_;
};
