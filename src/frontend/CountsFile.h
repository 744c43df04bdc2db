#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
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

// How a counts file's bytes are reached: the system's calls unless a front
// end gives its own (the headless runner's, whose waits a stop signal cuts
// short).
class CountsStream {
 public:
  virtual ~CountsStream() = default;
  // open(2) of path with `flags` (O_WRONLY and others), or standard output
  // for "-"; false with errno.
  virtual bool open(const std::string& path, int flags) = 0;
  // The descriptor open() gave; -1 before.
  [[nodiscard]] virtual int descriptor() const = 0;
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
  // Through `stream`; the system's calls, as they come, when none is given.
  explicit CountsFile(StudyCsv kind = StudyCsv::counts, std::unique_ptr<CountsStream> stream = nullptr);
  ~CountsFile() override;
  CountsFile(const CountsFile&) = delete;
  CountsFile& operator=(const CountsFile&) = delete;

  // prepare() and then commit(), for a file opened alone.
  Result<void> open(const std::string& path);
  // Every check that can refuse the file, changing nothing on disk: an
  // existing file is opened as it is (a FIFO once a reader comes), a
  // missing one only looked for room to be made, and a device, pipe or
  // standard output is given the header. On a fault says why in one line.
  Result<void> prepare(const std::string& path);
  // Makes the missing file or empties the existing one, and writes the
  // header there; nothing for one prepare() gave the header already.
  Result<void> commit();
  // The file commit() made goes again: the run was refused after all.
  void unmake();
  // commit() will make the file.
  [[nodiscard]] bool makesFile() const { return !made_.empty(); }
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
  bool prepared_ = false;
  std::filesystem::path made_;  // the file commit() is to make, then made
  bool isMade_ = false;
};

// Commits the prepared files (those not prepared are left out), the ones
// to be made first: a fault there empties no earlier file, and takes away
// the files made, so a refused run leaves each as it was. On a fault says
// why in one line.
Result<void> commitCountsFiles(std::initializer_list<CountsFile*> files);
