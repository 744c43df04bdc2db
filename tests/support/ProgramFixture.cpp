/*
 * Runs a program to its end on a headless machine and gives tests readers for the pictures it
 * leaves. Both ways in, a test's own body and the study, build a RecordingRun, hand it to
 * runBounded and copy its standard error only after that returns. The recording moves into the
 * result, so its pictures stay readable after the run.
 */
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "pc/Render.h"
#include "study/Driver.h"
#include "support/ProgramThread.h"

int runBounded(HeadlessRun& run, const Program& program, std::chrono::seconds bound) {
  ProgramThread thread(run.console().pc(), program);
  if (auto status = thread.waitForEnd(bound)) return *status;
  // This failure does not leave the function, so the program is still asked to close and the
  // caller gets a status.
  ADD_FAILURE() << "the program was still running after " << bound.count() << " s";
  return thread.closeAndWait("the program ran past its bound");
}

int runBounded(HeadlessRun& run, std::chrono::seconds bound) {
  return runBounded(run, dicestudyProgram(), bound);
}

HeadlessOptions testOptions(const std::string& keys) {
  HeadlessOptions options;
  auto parsed = parseKeyScript(keys);
  if (!parsed) throw std::invalid_argument(parsed.error());
  options.keys = *parsed;
  options.ticks = 0;
  options.mode = 3;
  options.keepPictures = true;
  return options;
}

ProgramRun runBody(const std::function<void()>& body, const HeadlessOptions& options) {
  ProgramRun result;
  result.run = std::make_unique<RecordingRun>(options);
  result.status = runBounded(*result.run, Program{.run = body});
  result.standardError = result.run->standardErrorText;
  return result;
}

ProgramRun runStudyWith(const std::string& keys, HeadlessOptions options) {
  auto parsed = parseKeyScript(keys);
  if (!parsed) throw std::invalid_argument(parsed.error());
  // These keys replace any already in the options; the clock and mode stay the caller's.
  options.keys = *parsed;
  options.keepPictures = true;
  ProgramRun result;
  result.run = std::make_unique<RecordingRun>(options);
  result.status = runBounded(*result.run);
  result.standardError = result.run->standardErrorText;
  return result;
}

ProgramRun runStudyWith(const std::string& keys) { return runStudyWith(keys, testOptions()); }

char cellChar(const DisplayPicture& picture, int row, int column) {
  // A cell is two bytes, character then attribute: in 80 columns, row 2 column 3 is (80 + 2) * 2 =
  // byte 164, its attribute byte 165.
  return static_cast<char>(
      picture.memory[static_cast<size_t>(((row - 1) * picture.columns() + column - 1) * 2)]);
}

uint8_t cellAttr(const DisplayPicture& picture, int row, int column) {
  return picture.memory[static_cast<size_t>(((row - 1) * picture.columns() + column - 1) * 2 + 1)];
}

std::string rowText(const DisplayPicture& picture, int row) {
  std::string text;
  for (int column = 1; column <= picture.columns(); ++column) text += cellChar(picture, row, column);
  return text;
}

int pixel(const DisplayPicture& picture, int x, int y) { return pixelColourNumber(picture, x, y); }
