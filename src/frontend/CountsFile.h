#pragma once
#include <cstdio>
#include <string>

#include "frontend/CountsLog.h"

// The file of --counts ("-": standard output): the header when it is
// opened, then each study's rows, flushed study by study so that a killed
// run keeps the studies it finished.
class CountsFile {
 public:
  CountsFile() = default;
  ~CountsFile();
  CountsFile(const CountsFile&) = delete;
  CountsFile& operator=(const CountsFile&) = delete;

  // Makes or empties the file and writes the header; on a fault says why
  // in one line.
  bool open(const std::string& path, std::string& error);
  [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
  // Called on the program's thread when a study's throws end and when the
  // program ends. After a failed write the file takes nothing more.
  bool throwsEnded(std::string& error);
  bool programEnding(std::string& error);

 private:
  bool write(const std::string& text, std::string& error);
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
  CountsLog log_;
};
