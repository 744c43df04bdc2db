#pragma once
#include <optional>
#include <string>

#include "frontend/Result.h"
#include "study/StudyNumbers.h"

// The CSV of a run's studies: numbers them from 1 and gives each one's
// eleven rows once, when its throws end or, for throws stopped by Break, a
// close or a signal, when the program ends.
class CountsLog {
 public:
  static std::string header();
  // The rows of the study whose throws have just ended.
  std::string throwsEnded(const std::optional<StudyNumbers>& numbers);
  // The rows of a study stopped in its throws; nothing otherwise.
  std::string programEnding(const std::optional<StudyNumbers>& numbers);

 private:
  int studies_ = 0;
};

// Where a console's counts log goes, the header already written: a file, or
// the page's memory. On a fault says why in one line.
class CountsOutput {
 public:
  virtual ~CountsOutput() = default;
  virtual Result<void> write(const std::string& rows) = 0;
};

// The CSV kept in memory, as the page offers it to save.
class CountsText : public CountsOutput {
 public:
  CountsText() : text_(CountsLog::header()) {}
  Result<void> write(const std::string& rows) override {
    text_ += rows;
    return {};
  }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};
