#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "frontend/CountsLog.h"
#include "frontend/Result.h"

// The file that writing `path` writes, as an absolute path without links;
// `code` says why when it cannot be told.
std::filesystem::path writtenFileOf(const std::filesystem::path& path, std::error_code& code);
// The two paths name one file (or both standard output), as far as can be
// told before either is written.
bool sameCsvFile(const std::string& first, const std::string& second);

// The file of --counts or --convergence ("-": standard output): the header
// when it is opened, then each study's rows, flushed study by study so that
// a killed run keeps the studies it finished. A console writes the rows
// (Console::logCountsTo).
class CountsFile : public CountsOutput {
 public:
  explicit CountsFile(StudyCsv kind = StudyCsv::counts) : kind_(kind) {}
  ~CountsFile() override;
  CountsFile(const CountsFile&) = delete;
  CountsFile& operator=(const CountsFile&) = delete;

  // Makes or empties the file and writes the header; on a fault says why
  // in one line.
  Result<void> open(const std::string& path);
  [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
  // After a failed write the file takes nothing more.
  Result<void> write(const std::string& rows) override;

 private:
  [[nodiscard]] std::string option() const;
  StudyCsv kind_;
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};
