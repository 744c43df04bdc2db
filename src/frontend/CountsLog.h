#pragma once
#include <optional>
#include <string>

#include "frontend/Result.h"
#include "study/StudyNumbers.h"

// Which CSV: each study's eleven sums, or its way there (a row a point).
enum class StudyCsv { counts, convergence };

// The CSV of a run's studies: numbers them from 1 and gives each one's
// rows once, when its throws end or, for throws stopped by Break, a
// close or a signal, when the program ends.
class CountsLog {
 public:
  explicit CountsLog(StudyCsv kind = StudyCsv::counts) : kind_(kind) {}
  static std::string header(StudyCsv kind = StudyCsv::counts);
  // The rows of the study whose throws have just ended.
  std::string throwsEnded(const std::optional<StudyNumbers>& numbers);
  // The rows of a study stopped in its throws; nothing otherwise.
  std::string programEnding(const std::optional<StudyNumbers>& numbers);

 private:
  std::string rows(const StudyNumbers& numbers);
  StudyCsv kind_;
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
  explicit CountsText(StudyCsv kind = StudyCsv::counts) : text_(CountsLog::header(kind)) {}
  Result<void> write(const std::string& rows) override {
    text_ += rows;
    return {};
  }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};
