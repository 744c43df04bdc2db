#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/CountsLog.h"
#include "frontend/Result.h"

// The file that writing `path` writes, as an absolute path without links;
// `code` says why when it cannot be told.
std::filesystem::path writtenFileOf(const std::filesystem::path& path, std::error_code& code);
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
  // After a failed write: a file that open() made back to its first `size`
  // bytes, and the next write there. Standard output, a pipe or a device
  // keep what they took.
  virtual void cutTo(uint64_t size) = 0;
};

// cutTo for a descriptor: a regular file is truncated to `size` and written
// on from there; anything else is left as it is.
void cutRegularFile(int fd, uint64_t size);

// The file of --counts or --convergence ("-": standard output): the header
// when it is opened, then each study's rows, flushed study by study so that
// a killed run keeps the studies it finished. A console writes the rows
// (Console::logCountsTo), a study's in one call: a write that fails (a full
// disk) takes the file back to the end of the last whole study, so it holds
// whole studies only.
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
  uint64_t whole_ = 0;  // the bytes of the header and the whole studies
  std::string path_;
  bool failed_ = false;
};
