#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/Ext80.h"
#include "runtime/Text.h"
#include "runtime/WorkingTypes.h"

struct VirtualPc;

// Everything the program changes while it runs, in one record: the records
// of each layer are declared here, their operations in the layer's files.
// startUp gives every field its start value (resetProgramState) before each
// run; the study clears its own part before each study (resetStudy).

// The text screen as the printing and mode operations keep it.
struct TextScreen {
  uint8_t displayMode = 3;
  uint8_t startupMode = 3;
  uint16_t startupCursorShape = 0x0607;
  uint8_t columns = 80;
  bool graphicsMode = false;
  uint8_t attribute = 0x07;
  uint8_t border = 0;
  int cursorRow = 1;
  int cursorColumn = 1;
  bool keyLineShown = false;
  bool cursorShown = false;
  bool retraceWait = false;
};

// The colours and world window of the 320 by 200 graphics screen.
struct GraphicsScreen {
  uint8_t backgroundColour = 0;
  uint8_t palette = 1;
  bool brightColours = true;
  uint8_t textColour = 3;
  bool windowActive = false;
  Real windowXMin;
  Real windowYMin;
  Real xScale;
  Real yScale;
};

// The typed line: at most 255 printable characters.
struct LineBuffer {
  static constexpr size_t capacity = 255;
  std::array<char, capacity> characters{};
  size_t length = 0;
};

// Where a character of the typed line stands on the screen.
struct EchoPosition {
  int row;
  int column;
};

// Every variable of the study; all 0 and empty after each clear.
struct StudyState {
  Real throwCount;
  Real barScale;
  Real labelSpacing;
  Real sumIndex;
  Real throwNumber;
  Real firstDie;
  Real secondDie;
  Real diceSum;
  Real barHeight;
  std::array<Real, 13> sumCounts{};
  Text answerKey;
  // Limits and steps of the counted loops, taken when each loop starts.
  Real sumLimit;
  Real sumStep;
  Real throwLimit;
  Real throwStep;
  // From 16777216 throws on a Real can no longer count by one; these count
  // exactly in the working format instead.
  Working wideThrowNumber;
  std::array<Working, 13> wideSumCounts{};
  // What the numbers beside the screen are read from (studyNumbers); the
  // study itself never reads these.
  bool throwsBegun = false;
  bool throwsEnded = false;
  bool wideCounters = false;
  uint32_t seedTicks = 0;
  uint32_t seed = 0;
};

// Which loop runs a study's throws. The statement-by-statement loop in
// Simulation.cpp is the reference; the fast loop draws the same screen.
// startUp takes the choice and the hook from the Program it runs.
struct ThrowLoopSettings {
  bool fast = true;
  // Called after every throw, the screen and the study's variables as the
  // statement-by-statement loop leaves them there; for the tests.
  void (*afterThrow)() = nullptr;
  // The first throw the fast loop leaves to the statement-by-statement
  // loop; it never goes past 2^49, below which a throw number prints as its
  // digits alone.
  uint64_t handOverAt = uint64_t{1} << 49;
  // The count from which the study counts in the working format; the tests
  // lower it to try the wide counts' path on short studies.
  float wideFrom = 16777216.0F;
  // The throws the fast loop made in the latest study.
  uint64_t fastThrowsMade = 0;
  // Without afterThrow or a slowed display the fast loop makes its throws
  // in batches of at most this many, about half a millisecond each, and
  // looks at the break key, a close and the window between batches.
  uint64_t batchThrows = uint64_t{1} << 19;
  // Called after every batch with its last throw, the screen and the
  // study's variables as the statement-by-statement loop leaves them there.
  void (*afterBatch)(uint64_t lastThrow) = nullptr;
  // The widest vectors, in bytes, a batch may count in (0: plain
  // registers): the fast loop takes the widest the processor has up to this.
  int vectorBytesAtMost = 64;
};

struct ProgramState {
  // The machine of the run under way; null outside a run.
  VirtualPc* machine = nullptr;
  // The arithmetic every computation runs on, and whether the co-processor
  // runs the hot path under the standing settings.
  const ExtendedArithmetic* arithmetic =
      coprocessorArithmetic != nullptr ? coprocessorArithmetic : &softwareArithmetic;
  bool fastCoprocessor = false;
  // The position of the study operation now under way.
  uint16_t currentPosition = 0;
  // The number of the first arithmetic fault of the statement under way, 0
  // for none. Written by whichever thread notes a fault first.
  std::atomic<uint16_t> pendingError{0};
  // The generator's whole state.
  uint32_t randomSeed = 0xFFFFFFFFu;
  // The texts the program makes; declared before the study, whose texts
  // live in it, so that it goes last.
  TextStorage textStorage;
  TextScreen textScreen;
  GraphicsScreen graphicsScreen;
  LineBuffer lineBuffer;
  std::array<EchoPosition, LineBuffer::capacity> echoedAt{};
  StudyState study;
  ThrowLoopSettings throwLoop;
};

extern ProgramState programState;

// The parts by the names the layers use; each is a fixed address.
inline constexpr const ExtendedArithmetic*& arithmetic = programState.arithmetic;
inline constexpr bool& fastCoprocessor = programState.fastCoprocessor;
inline constexpr uint16_t& currentPosition = programState.currentPosition;
inline constexpr std::atomic<uint16_t>& pendingError = programState.pendingError;
inline constexpr uint32_t& randomSeed = programState.randomSeed;
inline constexpr TextStorage& textStorage = programState.textStorage;
inline constexpr TextScreen& textScreen = programState.textScreen;
inline constexpr GraphicsScreen& graphicsScreen = programState.graphicsScreen;
inline constexpr LineBuffer& lineBuffer = programState.lineBuffer;
inline constexpr std::array<EchoPosition, LineBuffer::capacity>& echoedAt = programState.echoedAt;
inline constexpr StudyState& study = programState.study;
inline constexpr ThrowLoopSettings& throwLoopSettings = programState.throwLoop;

// Every field to its start value, as before a run.
void resetProgramState();
