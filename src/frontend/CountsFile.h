#pragma once
#include <cstdio>
#include <string>

#include "frontend/CountsLog.h"
#include "frontend/Result.h"

// The two paths name one file (or both standard output), as far as can be
// told before either is written.
bool sameCsvFile(const std::string& first, const std::string& second);

// The file of --counts or --convergence ("-": standard output): the header
// when it is opened, then each study's rows, flushed study by study so that
// a killed run keeps the studies it finished.
class CountsFile {
 public:
  explicit CountsFile(StudyCsv kind = StudyCsv::counts) : kind_(kind), log_(kind) {}
  ~CountsFile();
  CountsFile(const CountsFile&) = delete;
  CountsFile& operator=(const CountsFile&) = delete;

  // Makes or empties the file and writes the header; on a fault says why
  // in one line.
  Result<void> open(const std::string& path);
  [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
  // Called on the program's thread when a study's throws end and when the
  // program ends. After a failed write the file takes nothing more.
  Result<void> throwsEnded();
  Result<void> programEnding();

 private:
  Result<void> write(const std::string& text);
  [[nodiscard]] std::string option() const;
  StudyCsv kind_;
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
  CountsLog log_;
};
