#pragma once
#include <cstdint>

// A front end that runs the program on its own thread (a web page, whose
// one thread must keep painting and hearing keys) sets one of these on the
// display. Native front ends leave it unset and the writes cost nothing more.
class IdleHost {
 public:
  virtual ~IdleHost() = default;
  // Called after display writes, now and then: returns how many writes later
  // it wants to be called again (at least 1), having given control back for
  // a moment if it was time.
  virtual uint32_t programRuns() = 0;
  // The slowed speed steps hold the program until the next frame here
  // instead of sleeping.
  virtual void holdUntilFrame() = 0;
};
