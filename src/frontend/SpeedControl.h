#pragma once
#include <cstdint>
#include <string>

// How fast the virtual PC runs, so the bars can be watched as they grow:
// full speed, or a limit on display writes per 60 Hz frame.
class SpeedControl {
 public:
  // The steps: 0 is full speed, 7 the slowest, as Ctrl+F11 goes down them.
  static constexpr int slowestStep = 7;
  void setStep(int step) { step_ = step < 0 ? 0 : step > slowestStep ? slowestStep : step; }
  void slower();
  void faster();
  [[nodiscard]] uint32_t writesPerFrame() const;
  // "full speed" or "slowed 3/7".
  [[nodiscard]] std::string describe() const;

 private:
  int step_ = 0;
};
