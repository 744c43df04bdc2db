#pragma once
#include <string>

// The CSV of a run's studies: numbers them from 1 and gives each one's
// eleven rows once, when its throws end or, for throws stopped by Break, a
// close or a signal, when the program ends.
class CountsLog {
 public:
  static std::string header();
  // The rows of the study whose throws have just ended.
  std::string throwsEnded();
  // The rows of a study stopped in its throws; nothing otherwise.
  std::string programEnding();

 private:
  int studies_ = 0;
};
