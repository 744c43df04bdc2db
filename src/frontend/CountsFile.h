#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/CountsLog.h"
#include "frontend/Result.h"

// How the counts file is reached: the standard library's streams unless a
// front end gives its own (the headless runner's, whose waits a stop signal
// cuts short).
class CountsOutput {
 public:
  virtual ~CountsOutput() = default;
  // Makes or empties the file at path, or takes standard output for "-";
  // false with errno.
  virtual bool open(const std::string& path) = 0;
  // All of text; false with errno. ECANCELED: the run is being ended by a
  // signal and the text could not go out in time.
  virtual bool write(std::string_view text) = 0;
};

// The file of --counts ("-": standard output): the header when it is
// opened, then each study's rows, flushed study by study so that a killed
// run keeps the studies it finished.
class CountsFile {
 public:
  // Through `output`; the standard library's streams when none is given.
  explicit CountsFile(std::unique_ptr<CountsOutput> output = nullptr);
  ~CountsFile();
  CountsFile(const CountsFile&) = delete;
  CountsFile& operator=(const CountsFile&) = delete;

  // Makes or empties the file and writes the header; on a fault says why
  // in one line.
  Result<void> open(const std::string& path);
  [[nodiscard]] bool isOpen() const { return open_; }
  // Called on the program's thread when a study's throws end and when the
  // program ends. After a failed write the file takes nothing more.
  Result<void> throwsEnded();
  Result<void> programEnding();

 private:
  Result<void> write(const std::string& text);
  std::unique_ptr<CountsOutput> output_;
  bool open_ = false;
  std::string path_;
  bool failed_ = false;
  CountsLog log_;
};
