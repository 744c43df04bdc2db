#pragma once

// The signals the terminal front end answers in its own loop. The handler
// writes the signal's number to a pipe the loop polls; a second SIGINT,
// SIGTERM or SIGHUP while the first is being answered puts the terminal
// back and takes the signal's default action at once. A fatal signal
// (a crash) puts the terminal back before the default action too.
class TermSignals {
 public:
  TermSignals();
  ~TermSignals();
  TermSignals(const TermSignals&) = delete;
  TermSignals& operator=(const TermSignals&) = delete;
  // The descriptor to poll; each byte read from it is a signal number.
  [[nodiscard]] int descriptor() const { return pipe_[0]; }
  [[nodiscard]] bool ready() const { return pipe_[0] >= 0; }

 private:
  int pipe_[2] = {-1, -1};
};
