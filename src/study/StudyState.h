#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/Text.h"
#include "runtime/WorkingTypes.h"
#include "study/ExactCounter.h"

// Every variable of the study; all 0 and empty after each clear.
struct StudyVariables {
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
  // exactly for every count a Real takes instead.
  ExactCounter wideThrowNumber;
  std::array<ExactCounter, 13> wideSumCounts{};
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
// startUp takes the choice and the hooks from the Program it runs.
struct ThrowLoopSettings {
  bool fast = true;
  // Called after every throw, the screen and the study's variables as the
  // statement-by-statement loop leaves them there; for the tests. Unset, it
  // costs the loops one test a batch or a throw. A hook never waits: the
  // page could not suspend the program inside a std::function.
  std::function<void()> afterThrow;
  // The count from which the study counts exactly past what a Real holds;
  // the tests lower it to try the wide counts' path on short studies.
  float wideFrom = 16777216.0F;
  // The throws the fast loop made in the latest study.
  Count fastThrowsMade = 0;
  // Without afterThrow or a slowed display the fast loop makes its throws
  // in batches of at most this many (by default no limit: a stretch of any
  // length takes the same short time), and looks at the break key, a close
  // and the window between batches; the tests make them short.
  Count batchThrows = ~Count{0};
  // Called after every batch with its last throw, the screen and the
  // study's variables as the statement-by-statement loop leaves them there.
  std::function<void(Count lastThrow)> afterBatch;
  // Stretches of at least this many throws are counted by the generator's
  // cycle, shorter ones by the lanes; the tests lower it to try the cycle
  // on short studies.
  Count cycleFrom = Count{1} << 22;
  // Where the tests start the throw loop later in a study than its first
  // throw: the throw about to be made, the counts and the generator's state
  // as the throws before it left them (counts past 2^24 in a wide study).
  struct Resume {
    Count throwNumber = 1;
    std::array<Count, 13> sumCounts{};
    uint32_t seed = 0;
  };
  std::optional<Resume> resumeAt;
  // The widest vectors, in bytes, a batch may count in (0: plain
  // registers): the fast loop takes the widest the processor has up to this.
  int vectorBytesAtMost = 64;
};

// What the study changes while the program runs.
struct StudyState {
  StudyVariables variables;
  ThrowLoopSettings throwLoop;
  // The studies of this run so far, counting the one under way from its
  // clear on: which study the chart and the numbers beside it belong to.
  uint64_t studiesBegun = 0;
};

// One record at a fixed address, not one passed by pointer: the fast loop
// reads and writes the variables without a load of where the record is.
extern StudyState studyState;

inline constexpr StudyVariables& studyVars = studyState.variables;
inline constexpr ThrowLoopSettings& throwLoopSettings = studyState.throwLoop;

// Every field to its start value, as before a run; the texts of the
// variables go back to the storage.
void resetStudyState();
