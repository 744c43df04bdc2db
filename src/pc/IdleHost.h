#pragma once

// A front end that runs the program on its own thread (a web page, whose
// one thread must keep painting and hearing keys) sets one of these on the
// display. Native front ends leave it unset and the writes cost nothing more.
class IdleHost {
 public:
  virtual ~IdleHost() = default;
  // Called after every display write; returns quickly unless it is time to
  // give control back for a moment.
  virtual void programRuns() = 0;
  // The slowed speed steps hold the program until the next frame here
  // instead of sleeping.
  virtual void holdUntilFrame() = 0;
};
