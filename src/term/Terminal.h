#pragma once
#include <termios.h>

#include <string>
#include <string_view>

#include "frontend/Result.h"

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  // The size of a character cell in pixels, 0 when the terminal does not say.
  int cellWidth = 0;
  int cellHeight = 0;
};

// The terminal the program runs in: raw input, the alternate screen, and
// everything put back as it was on every way out, a fatal signal included.
class Terminal {
 public:
  Terminal(int input, int output) : input_(input), output_(output) {}
  ~Terminal() { leave(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Raw mode, the alternate screen, no cursor, no line wrap; false with the
  // reason if the terminal refuses.
  Result<void> enter();
  // Puts the modes, the screen, the cursor and the colours back; safe to
  // call more than once.
  void leave();
  // Writes all of it, retrying after signals; false once a write has failed
  // (the terminal has gone), after which nothing more is written.
  bool write(std::string_view bytes);
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] TerminalSize size() const;
  [[nodiscard]] int input() const { return input_; }

 private:
  int input_;
  int output_;
  bool entered_ = false;
  bool failed_ = false;
  std::string failure_;
};

// After a fatal signal: the saved modes and the normal screen, from the
// handler itself (only async-signal-safe calls).
void restoreTerminalFromSignal();
