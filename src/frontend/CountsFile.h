#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/CountsLog.h"
#include "frontend/Result.h"

// The two paths name one file (or both standard output), as far as can be
// told before either is written.
bool sameCsvFile(const std::string& first, const std::string& second);

// How a counts file's bytes are reached: the standard library's streams
// unless a front end gives its own (the headless runner's, whose waits a
// stop signal cuts short).
class CountsStream {
 public:
  virtual ~CountsStream() = default;
  // Makes or empties the file at path, or takes standard output for "-";
  // false with errno.
  virtual bool open(const std::string& path) = 0;
  // All of text; false with errno. ECANCELED: the run is being ended by a
  // signal and the text could not go out in time.
  virtual bool write(std::string_view text) = 0;
};

// The file of --counts or --convergence ("-": standard output): the header
// when it is opened, then each study's rows, flushed study by study so that
// a killed run keeps the studies it finished. A console writes the rows
// (Console::logCountsTo).
class CountsFile : public CountsOutput {
 public:
  // Through `stream`; the standard library's streams when none is given.
  explicit CountsFile(StudyCsv kind = StudyCsv::counts, std::unique_ptr<CountsStream> stream = nullptr);
  ~CountsFile() override;
  CountsFile(const CountsFile&) = delete;
  CountsFile& operator=(const CountsFile&) = delete;

  // Makes or empties the file and writes the header; on a fault says why
  // in one line.
  Result<void> open(const std::string& path);
  [[nodiscard]] bool isOpen() const { return open_; }
  // After a failed write the file takes nothing more. Rows cut short by a
  // stop signal (ECANCELED) are no fault: the run is ending anyway.
  Result<void> write(const std::string& rows) override;

 private:
  [[nodiscard]] std::string option() const;
  StudyCsv kind_;
  std::unique_ptr<CountsStream> stream_;
  bool open_ = false;
  std::string path_;
  bool failed_ = false;
};
