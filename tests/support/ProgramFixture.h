#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "headless/HeadlessRun.h"

// A headless run that keeps what the program wrote to standard error.
class RecordingRun : public ErrorLines, public HeadlessRun {
 public:
  explicit RecordingRun(HeadlessOptions options, Host watch = {})
      : HeadlessRun(std::move(options), withErrors(watch, this)) {}
  void standardError(const std::string& line) override { standardErrorText += line + "\n"; }
  std::string standardErrorText;

 private:
  static Host withErrors(Host watch, ErrorLines* errors) {
    watch.errors = errors;
    return watch;
  }
};

// One program run on a fresh virtual PC, with what it left behind.
struct ProgramRun {
  std::unique_ptr<RecordingRun> run;
  int status = -1;
  std::string standardError;

  [[nodiscard]] const DisplayPicture& end() const { return *run->endPicture(); }
  [[nodiscard]] const DisplayPicture& wait(size_t index) const { return run->waitPictures.at(index); }
};

// Runs the program (the study when none is given) on a thread of its own and
// waits at most runBound for it: past that the test fails and the program is
// asked to close, and one that will not end stops the test binary.
constexpr std::chrono::seconds runBound{120};
// Studies of millions of throws, which take minutes in a slow build.
constexpr std::chrono::seconds longStudyBound{600};
int runBounded(HeadlessRun& run, const Program& program, std::chrono::seconds bound = runBound);
int runBounded(HeadlessRun& run, std::chrono::seconds bound = runBound);

// Options for a run: scripted keys, a clock standing at tick 0, pictures kept.
HeadlessOptions testOptions(const std::string& keys = "");

// Runs body (instead of the study) as the program.
ProgramRun runBody(const std::function<void()>& body, const HeadlessOptions& options = testOptions());
// Runs the study itself.
ProgramRun runStudyWith(const std::string& keys, HeadlessOptions options);
ProgramRun runStudyWith(const std::string& keys);

// Cells of a text picture, rows and columns from 1.
char cellChar(const DisplayPicture& picture, int row, int column);
uint8_t cellAttr(const DisplayPicture& picture, int row, int column);
std::string rowText(const DisplayPicture& picture, int row);
// The pixel colour number at column x, row y of a graphics picture.
int pixel(const DisplayPicture& picture, int x, int y);
