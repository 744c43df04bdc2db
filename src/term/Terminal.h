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

  // Keeps the terminal's modes, then raw mode, the alternate screen, no
  // cursor, no line wrap; false with the reason if the terminal refuses.
  // Again after leave() (a suspend), it keeps the modes as they are then.
  Result<void> enter();
  // Puts the modes, the screen, the cursor and the colours back; safe to
  // call more than once.
  void leave();
  // After the process was stopped by what it could not see (SIGSTOP) and
  // continued: raw mode and the alternate screen again, the modes kept by
  // enter() still the ones leave() gives back.
  void reenter();
  // Writes all of it, retrying after signals; false once a write has failed
  // (the terminal has gone), after which nothing more is written.
  bool write(std::string_view bytes);
  // The terminal can no longer be used for what `message` says (it cannot
  // be read from, or its modes set): said by failure() unless a write has
  // failed too, which says more (its other end has gone).
  void lose(const std::string& message);
  [[nodiscard]] bool failed() const { return failed_ || !lost_.empty(); }
  [[nodiscard]] const std::string& failure() const { return failed_ ? failure_ : lost_; }
  [[nodiscard]] TerminalSize size() const;
  [[nodiscard]] int input() const { return input_; }

 private:
  int input_;
  int output_;
  bool entered_ = false;
  bool failed_ = false;
  std::string failure_;
  std::string lost_;
};

// After a fatal signal: the saved modes and the normal screen, from the
// handler itself (only async-signal-safe calls).
void restoreTerminalFromSignal();
