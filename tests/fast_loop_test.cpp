#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/RuntimeState.h"
#include "study/Chart.h"
#include "study/CycleCounts.h"
#include "study/Driver.h"
#include "study/FastSimulation.h"
#include "study/Lifecycle.h"
#include "study/Simulation.h"
#include "study/StudyState.h"
#include "study/ThrowCounts.h"
#include "support/ProgramFixture.h"

// The fast throw loop against the statement-by-statement one: the same
// study on both, and after every throw the whole screen, the cursor, the
// counts and every variable of the study must agree.
namespace {
// A 64-bit digest of bytes in eight independent lanes, so that a whole
// screen a throw stays cheap; each step is one-to-one in the word it takes,
// so a screen that differs in one word always gives another digest.
struct Digest {
  uint64_t lanes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  void add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t lane[8];
    std::memcpy(lane, lanes, sizeof lane);
    size_t i = 0;
    for (; i + 64 <= size; i += 64)
      for (int k = 0; k < 8; ++k) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i + 8 * k, 8);
        lane[k] = (lane[k] ^ word) * 0x9E3779B97F4A7C15ULL;
      }
    for (; i < size; ++i) lane[0] = (lane[0] ^ bytes[i]) * 0x9E3779B97F4A7C15ULL;
    std::memcpy(lanes, lane, sizeof lane);
  }
  template <typename T>
  void addValue(const T& value) {
    add(&value, sizeof value);
  }
  [[nodiscard]] uint64_t value() const {
    uint64_t h = 0;
    for (uint64_t lane : lanes) {
      h = (h ^ lane ^ (lane >> 32)) * 0xC2B2AE3D27D4EB4FULL;
      h ^= h >> 29;
    }
    return h;
  }
};

// Everything a throw can change: the picture with its cursor and colours,
// the study's variables (counts included) and the generator.
uint64_t stateNow(const DisplayPicture& picture) {
  Digest digest;
  digest.add(picture.memory.data(), picture.memory.size());
  std::array<uint64_t, 64> values{};
  size_t n = 0;
  values[n++] = uint64_t{picture.cursorRow} | uint64_t{picture.cursorColumn} << 8 |
                uint64_t{picture.hardwareCursorRow} << 16 | uint64_t{picture.hardwareCursorColumn} << 24 |
                uint64_t{picture.attribute} << 32 | uint64_t{picture.palette} << 40 |
                uint64_t{picture.backgroundColour} << 48;
  for (const Real* r : {&studyVars.throwCount, &studyVars.barScale, &studyVars.labelSpacing,
                        &studyVars.sumIndex, &studyVars.throwNumber, &studyVars.firstDie,
                        &studyVars.secondDie, &studyVars.diceSum, &studyVars.barHeight, &studyVars.sumLimit,
                        &studyVars.sumStep, &studyVars.throwLimit, &studyVars.throwStep})
    values[n++] = r->bits();
  for (const Real& count : studyVars.sumCounts) values[n++] = count.bits();
  const auto addExact = [&](const ExactCounter& c) {
    values[n++] = static_cast<uint64_t>(c.value);
    values[n++] = static_cast<uint64_t>(c.value >> 64);
  };
  addExact(studyVars.wideThrowNumber);
  for (const ExactCounter& count : studyVars.wideSumCounts) addExact(count);
  values[n++] = randomSeed;
  digest.add(values.data(), n * sizeof(uint64_t));
  return digest.value();
}

enum class Interrupt { none, breakKey, close };

// What the fast loop's run is compared at: after every throw (its per-throw
// path), after every batch of throws, or at its end alone as users run it.
enum class Watch { everyThrow, everyBatch, end };

struct Case {
  uint32_t ticks;
  std::string count;
  bool coprocessor;
  Interrupt interrupt = Interrupt::none;
  size_t interruptAfter = 0;  // throws made before the interrupt
  // Above 0: the chart and throws alone, with this bar scale instead of the
  // study's, so that bars grow through the counter's cells.
  float barScale = 0;
  // False where the fast loop must leave the throws to the reference.
  bool fastLoopRuns = true;
  // The slowed window's display writes a frame; 0 for full speed.
  uint32_t writesPerFrame = 7;
  Watch watch = Watch::everyThrow;
  // The longest batch, for Watch::everyBatch and Watch::end; 0 as users run it.
  uint64_t batchThrows = 0;
  // Above 0: the count from which the study counts exactly past a Real,
  // instead of its own 16777216.
  float wideFrom = 0;
  // The widest vectors the batches may count in, as the fast loop's setting.
  int vectorBytes = 64;
  // Above 0: the stretch from which the generator's cycle counts, instead
  // of the fast loop's own.
  uint64_t cycleFrom = 0;
  // Above 1: the throw loop starts at this throw (of a study of `count`
  // throws, its chart and throws alone), the counts and the generator as
  // the throws before it leave them.
  Count resumeAt = 0;
};

std::string describe(const Case& c) {
  std::string text =
      "ticks " + std::to_string(c.ticks) + ", count " + c.count + (c.coprocessor ? ", 87=T" : ", 87=F");
  if (c.interrupt != Interrupt::none)
    text += (c.interrupt == Interrupt::breakKey ? ", Ctrl+Break after throw " : ", closed after throw ") +
            std::to_string(c.interruptAfter);
  if (c.barScale > 0) text += ", bar scale " + std::to_string(c.barScale);
  if (c.watch != Watch::everyThrow)
    text += (c.watch == Watch::everyBatch ? ", compared after every batch of "
                                          : ", compared at the end, batches of ") +
            (c.batchThrows == 0 ? std::string("the usual size") : std::to_string(c.batchThrows));
  if (c.wideFrom > 0) text += ", wide from " + std::to_string(c.wideFrom);
  if (c.vectorBytes != 64) text += ", vectors of " + std::to_string(c.vectorBytes) + " bytes at most";
  if (c.cycleFrom != 0) text += ", the cycle counting from " + std::to_string(c.cycleFrom) + " throws";
  if (c.resumeAt > 1) text += ", from throw " + decimalText(c.resumeAt);
  return text;
}

// The first throw a case's loop makes.
Count firstThrow(const Case& c) { return c.resumeAt > 1 ? c.resumeAt : 1; }

// The picture alone, as a window is given it.
uint64_t pictureNow() {
  Digest digest;
  const DisplayPicture& picture = machine().display.picture;
  digest.add(picture.memory.data(), picture.memory.size());
  const uint64_t cursor = uint64_t{picture.cursorRow} | uint64_t{picture.cursorColumn} << 8 |
                          uint64_t{picture.hardwareCursorRow} << 16 |
                          uint64_t{picture.hardwareCursorColumn} << 24;
  digest.addValue(cursor);
  return digest.value();
}

struct Outcome {
  std::vector<uint64_t> afterEachThrow;
  // The same without the display writes, which a batch does not report one
  // by one; and the fast loop's batch ends with the state there.
  std::vector<uint64_t> stateAfterEachThrow;
  std::vector<std::pair<Count, uint64_t>> afterEachBatch;
  // Where the slowed speed steps held the program for a frame: the writes
  // and throws made by then and the picture the window got.
  std::vector<uint64_t> holds;
  uint64_t atEnd = 0;
  EndReason reason = EndReason::orderly;
  int status = -1;
  std::string standardError;
  std::vector<DisplayPicture> waits;
  DisplayPicture end;
  Count fastThrows = 0;
};

// Which throws are digested whole: every `every`th, and all from `from` to
// `to`; the others record their display-write count alone. Studies of
// millions of throws digest at checkpoints and narrow a mismatch down.
struct Digested {
  uint64_t every = 1;
  uint64_t from = 0;
  uint64_t to = 0;
};

// Stands in for a front end that runs the program on its own thread: it
// sees every display write, and the holds of the slowed speed steps.
class PacingHost : public ProgramPacing, public RecordingRun {
 public:
  PacingHost(HeadlessOptions options, Outcome& outcome)
      : RecordingRun(std::move(options), {.pacing = this}), outcome_(outcome) {}
  uint64_t writes = 0;
  uint32_t programRuns() override {
    ++writes;
    return 1;
  }
  bool holdForFrame() override {
    Digest digest;
    digest.addValue(writes);
    digest.addValue(outcome_.afterEachThrow.size());
    digest.addValue(pictureNow());
    outcome_.holds.push_back(digest.value());
    return true;
  }

 private:
  Outcome& outcome_;
};

// The case's study (or its chart and throws) on the reference or the fast
// loop; the throw loop's hooks record into the outcome and interrupt where
// the case says.
Outcome runCase(const Case& c, bool fast, Digested digested = {}) {
  Outcome outcome;
  // The count, then "n" at the again prompt; a broken study never gets there.
  HeadlessOptions options = testOptions(c.barScale > 0 ? "" : c.count + "{Enter}n");
  options.ticks = c.ticks;
  options.environment = {c.coprocessor ? "87=T" : "87=F"};
  PacingHost run(options, outcome);
  run.console().pc().display.setThrottle(c.writesPerFrame);

  auto interrupt = [&c] {
    if (c.interrupt == Interrupt::breakKey)
      machine().keyboard.press(ctrlBreak.key, ctrlBreak.shift);
    else
      machine().requestClose();
  };
  ThrowLoopSettings throwLoop;
  throwLoop.fast = fast;
  throwLoop.afterThrow = [&, digested] {
    Digest digest;
    const uint64_t throwNumber = outcome.afterEachThrow.size() + 1;
    uint64_t state = 0;
    if (throwNumber % digested.every == 0 || (digested.from <= throwNumber && throwNumber <= digested.to))
      state = stateNow(machine().display.picture);
    digest.addValue(state);
    digest.addValue(run.writes);
    outcome.afterEachThrow.push_back(digest.value());
    outcome.stateAfterEachThrow.push_back(state);
    if (c.interrupt != Interrupt::none && outcome.afterEachThrow.size() == c.interruptAfter) interrupt();
  };
  if (c.wideFrom > 0) throwLoop.wideFrom = c.wideFrom;
  if (c.cycleFrom > 0) throwLoop.cycleFrom = c.cycleFrom;
  throwLoop.vectorBytesAtMost = c.vectorBytes;
  if (fast && c.watch != Watch::everyThrow) {
    throwLoop.afterThrow = nullptr;
    if (c.watch == Watch::everyBatch)
      throwLoop.afterBatch = [&](Count lastThrow) {
        outcome.afterEachBatch.emplace_back(lastThrow, stateNow(machine().display.picture));
        if (c.interrupt != Interrupt::none && lastThrow == c.interruptAfter) interrupt();
      };
    if (c.batchThrows != 0) throwLoop.batchThrows = c.batchThrows;
  }

  if (c.barScale > 0 || c.resumeAt > 1) {
    const float count = std::stof(c.count);
    const Program chartAndThrows{
        .run =
            [scale = c.barScale > 0 ? c.barScale : 480.0F / count, count, resume = c.resumeAt] {
              resetStudy();
              studyVars.throwCount = count;
              drawChartFrame();
              studyVars.barScale = scale;
              labelChart();
              if (resume > 1) {
                // The generator as the study seeds it, and the throws before.
                seedFromValue(secondsAtTicks(timerTicks()));
                ThrowLoopSettings::Resume at{.throwNumber = resume};
                at.seed = countThrowsByCycle(randomSeed, resume - 1, at.sumCounts.data());
                throwLoopSettings.resumeAt = at;
              }
              runSimulation();
              drawExpectedBars();
            },
        .throwLoop = throwLoop};
    outcome.status = runBounded(run, chartAndThrows, longStudyBound);
  } else {
    Program study = dicestudyProgram();
    study.throwLoop = throwLoop;
    outcome.status = runBounded(run, study, longStudyBound);
  }
  outcome.standardError = run.standardErrorText;
  outcome.fastThrows = throwLoopSettings.fastThrowsMade;
  outcome.atEnd = stateNow(run.console().pc().display.picture);
  outcome.reason = *run.endReason();
  outcome.waits = run.waitPictures;
  outcome.end = *run.endPicture();
  return outcome;
}

size_t expectedThrows(const Case& c) {
  if (c.interrupt != Interrupt::none) return c.interruptAfter;
  const auto last = static_cast<Count>(std::stof(c.count));
  return static_cast<size_t>(last - firstThrow(c) + 1);
}

void expectSameOutcome(const Case& c, const Outcome& reference, const Outcome& fast) {
  ASSERT_EQ(fast.afterEachThrow.size(), reference.afterEachThrow.size());
  EXPECT_TRUE(fast.fastThrows == (c.fastLoopRuns ? fast.afterEachThrow.size() : 0));
  for (size_t i = 0; i < reference.afterEachThrow.size(); ++i)
    ASSERT_EQ(fast.afterEachThrow[i], reference.afterEachThrow[i]) << "after throw " << i + 1;
  EXPECT_EQ(fast.holds, reference.holds);
  if (c.writesPerFrame != 0) {
    EXPECT_GT(reference.holds.size(), reference.afterEachThrow.size() / 3);
  }
  EXPECT_EQ(fast.atEnd, reference.atEnd);
  EXPECT_EQ(fast.reason, reference.reason);
  EXPECT_EQ(fast.status, reference.status);
  EXPECT_EQ(fast.standardError, reference.standardError);
  ASSERT_EQ(fast.waits.size(), reference.waits.size());
  for (size_t i = 0; i < reference.waits.size(); ++i)
    EXPECT_TRUE(fast.waits[i].memory == reference.waits[i].memory) << "wait " << i;
  EXPECT_TRUE(fast.end.memory == reference.end.memory);
  EXPECT_EQ(fast.end.cursorRow, reference.end.cursorRow);
  EXPECT_EQ(fast.end.cursorColumn, reference.end.cursorColumn);
}

// The batch ends the fast loop must report: a batch ends after its size,
// at the last throw printed on row 7 and at the last throw of the study.
std::vector<Count> expectedBatchEnds(const Case& c, Count last) {
  std::vector<Count> ends;
  for (Count n = firstThrow(c); n <= last; n = ends.back() + 1) {
    Count end = std::min<Count>(n + c.batchThrows - 1, last);
    if (n <= 9999 && end > 9999) end = 9999;
    ends.push_back(end);
  }
  return ends;
}

// A batched run: at each batch end the state the reference had after that
// throw, and the same end.
void expectSameBatches(const Case& c, const Outcome& reference, const Outcome& fast) {
  EXPECT_TRUE(fast.fastThrows == (c.fastLoopRuns ? reference.afterEachThrow.size() : 0));
  EXPECT_TRUE(fast.afterEachThrow.empty());
  if (c.watch == Watch::everyBatch) {
    std::vector<Count> ends;
    for (const auto& [end, state] : fast.afterEachBatch) ends.push_back(end);
    ASSERT_TRUE(ends == expectedBatchEnds(c, firstThrow(c) + reference.afterEachThrow.size() - 1));
    for (const auto& [end, state] : fast.afterEachBatch)
      ASSERT_EQ(state, reference.stateAfterEachThrow[static_cast<size_t>(end - firstThrow(c))])
          << "after the batch ending at throw " << decimalText(end);
  }
  EXPECT_EQ(fast.atEnd, reference.atEnd);
  EXPECT_EQ(fast.reason, reference.reason);
  EXPECT_EQ(fast.status, reference.status);
  EXPECT_EQ(fast.standardError, reference.standardError);
  ASSERT_EQ(fast.waits.size(), reference.waits.size());
  for (size_t i = 0; i < reference.waits.size(); ++i)
    EXPECT_TRUE(fast.waits[i].memory == reference.waits[i].memory) << "wait " << i;
  EXPECT_TRUE(fast.end == reference.end);
}

// The study on the reference, then on the fast loop.
void expectSameStudy(const Case& c) {
  SCOPED_TRACE(describe(c));
  Outcome reference = runCase(c, false);
  ASSERT_EQ(reference.afterEachThrow.size(), expectedThrows(c));
  EXPECT_TRUE(reference.fastThrows == 0);
  const Outcome fast = runCase(c, true);
  if (c.watch == Watch::everyThrow)
    expectSameOutcome(c, reference, fast);
  else
    expectSameBatches(c, reference, fast);
}

std::vector<Case> casesFor(const std::vector<std::pair<uint32_t, std::string>>& pairs) {
  std::vector<Case> cases;
  for (bool coprocessor : {true, false})
    for (const auto& [ticks, count] : pairs) cases.push_back({ticks, count, coprocessor});
  return cases;
}

// A few random (tick, count) pairs from a fixed seed, the same every run.
std::vector<std::pair<uint32_t, std::string>> randomPairs(int howMany, uint32_t largest) {
  std::mt19937 generator(20261222);
  std::uniform_int_distribution<uint32_t> ticks(0, 1573039);
  std::uniform_int_distribution<uint32_t> count(2, largest);
  std::vector<std::pair<uint32_t, std::string>> pairs;
  pairs.reserve(static_cast<size_t>(howMany));
  for (int i = 0; i < howMany; ++i) pairs.emplace_back(ticks(generator), std::to_string(count(generator)));
  return pairs;
}

bool optimisedBuild() {
#if defined(NDEBUG) && !defined(DICESTUDY_SLOW_BUILD)
  return true;
#else
  return false;
#endif
}
}  // namespace

TEST(FastLoop, DrawsWhatTheStatementLoopDrawsAfterEveryThrow) {
  std::vector<std::pair<uint32_t, std::string>> pairs = {
      {0, "1"},     {1, "2.5"},  {7, "59"},    {0, "60"},        {1, "119"},
      {913, "120"}, {1, "9999"}, {0, "10000"}, {86399, "10001"},
  };
  for (const auto& pair : randomPairs(3, 3000)) pairs.push_back(pair);
  if (optimisedBuild()) {
    // The longer table: more ticks and counts, up to a million throws.
    for (const auto& pair : randomPairs(6, 200000)) pairs.push_back(pair);
    pairs.emplace_back(5, "12345.75");
    pairs.emplace_back(7, "1000000");
  }
  for (const Case& c : casesFor(pairs)) expectSameStudy(c);
}

// From 16777216 throws on the study counts in the working format. The same
// path from a lowered threshold, through it and well past it: counts below
// it, at it, and across the counter's move to row 8, on both arithmetics,
// throw by throw and batch by batch.
TEST(FastLoop, DrawsWhatTheStatementLoopDrawsWhereCountsTurnWide) {
  std::vector<Case> cases;
  for (bool coprocessor : {true, false}) {
    for (const auto& [ticks, count, wideFrom] : std::vector<std::tuple<uint32_t, std::string, float>>{
             {4, "999", 1000}, {4, "1000", 1000}, {9, "1001", 1000}, {0, "10001", 1000}, {3, "1", 1}})
      cases.push_back({.ticks = ticks, .count = count, .coprocessor = coprocessor, .wideFrom = wideFrom});
    for (const auto& [count, batchThrows] :
         std::vector<std::pair<std::string, uint64_t>>{{"1000", 7}, {"10001", 333}, {"20000", 4096}})
      cases.push_back({.ticks = 6,
                       .count = count,
                       .coprocessor = coprocessor,
                       .writesPerFrame = 0,
                       .watch = Watch::everyBatch,
                       .batchThrows = batchThrows,
                       .wideFrom = 1000});
    cases.push_back(
        {.ticks = 8, .count = "30000", .coprocessor = coprocessor, .watch = Watch::end, .wideFrom = 1000});
  }
  for (const Case& c : cases) expectSameStudy(c);
}

// The true wide count, on the host's x87 unit: the whole state compared at
// checkpoints, the display writes at every throw; a mismatch is narrowed
// down to its throw. The long tier compares it throw by throw on both.
TEST(FastLoopSlow, DrawsWhatTheStatementLoopDrawsForAWideCountAtCheckpoints) {
  if (!optimisedBuild()) GTEST_SKIP() << "studies of 16777216 throws run only in the optimised build";
  Case c{.ticks = 4, .count = "16777216", .coprocessor = true, .writesPerFrame = 0};
  constexpr uint64_t every = 4096;
  const Digested checkpoints{.every = every};
  const Outcome reference = runCase(c, false, checkpoints);
  {
    SCOPED_TRACE(describe(c));
    const Outcome fast = runCase(c, true, checkpoints);
    ASSERT_EQ(fast.afterEachThrow.size(), reference.afterEachThrow.size());
    const auto differs = std::mismatch(reference.afterEachThrow.begin(), reference.afterEachThrow.end(),
                                       fast.afterEachThrow.begin())
                             .first;
    if (differs != reference.afterEachThrow.end()) {
      // Every throw since the last checkpoint, whole.
      const auto first = static_cast<uint64_t>(differs - reference.afterEachThrow.begin()) + 1;
      const uint64_t from = first - (first - 1) % every;
      const Digested narrowed{.every = every, .from = from, .to = first};
      const Outcome narrowedReference = runCase(c, false, narrowed);
      const Outcome narrowedFast = runCase(c, true, narrowed);
      for (uint64_t n = from; n <= first; ++n)
        ASSERT_EQ(narrowedFast.afterEachThrow[n - 1], narrowedReference.afterEachThrow[n - 1])
            << "after throw " << n;
    }
    expectSameOutcome(c, reference, fast);
  }
  // As users run it: batches, no hook, the same end.
  Case asUsers = c;
  asUsers.watch = Watch::end;
  SCOPED_TRACE(describe(asUsers));
  const Outcome batched = runCase(asUsers, true);
  expectSameBatches(asUsers, reference, batched);
}

// The long tier: the wide count throw by throw, on both arithmetics.
TEST(FastLoopLong, DrawsWhatTheStatementLoopDrawsForAWideCount) {
  if (!optimisedBuild()) GTEST_SKIP() << "studies of 16777216 throws run only in the optimised build";
  for (Case c : casesFor({{4, "16777216"}})) {
    c.writesPerFrame = 0;
    expectSameStudy(c);
  }
}

// Bars that reach the counter's rows: a cell printed over a bar, a bar
// painted over a cell, at row 7 and, from throw 10000 on, at row 8.
TEST(FastLoop, DrawsWhatTheStatementLoopDrawsWhereBarsMeetTheCounter) {
  std::vector<Case> cases;
  for (bool coprocessor : {true, false})
    for (const auto& [count, scale] : std::vector<std::pair<std::string, float>>{
             {"9000", 0.5F}, {"12000", 0.23F}, {"10100", 1.7F}, {"3000", 6.0F}})
      cases.push_back({5, count, coprocessor, Interrupt::none, 0, scale});
  // Heights whose pixel row would not fit 16 bits by the last throw: the
  // fast loop leaves these throws to the statement-by-statement loop.
  cases.push_back({5, "10100", true, Interrupt::none, 0, 9.0F, false});
  cases.push_back({5, "10100", false, Interrupt::none, 0, 9.0F, false});
  for (const Case& c : cases) expectSameStudy(c);
}

TEST(FastLoop, BreakAndCloseEndAtTheSameThrow) {
  std::vector<Case> cases;
  for (bool coprocessor : {true, false})
    for (Interrupt interrupt : {Interrupt::breakKey, Interrupt::close}) {
      cases.push_back({3, "200", coprocessor, interrupt, 100});
      cases.push_back({0, "10001", coprocessor, interrupt, 9999});
      cases.push_back({11, "10001", coprocessor, interrupt, 10000});
    }
  for (const Case& c : cases) {
    expectSameStudy(c);
    EXPECT_EQ(runCase(c, true).reason,
              c.interrupt == Interrupt::breakKey ? EndReason::breakKey : EndReason::closed)
        << describe(c);
  }
}

// Batches of throws counted alone, the screen brought to the state after
// each batch's last throw: compared there, over counts and batch sizes that
// put batch ends at the first throws, at the move of the counter to row 8,
// where bars reach the counter's cells, and at a break or close.
TEST(FastLoop, BatchesEndOnTheStatementLoopsScreens) {
  struct Batched {
    uint32_t ticks;
    std::string count;
    uint64_t batchThrows;
    float barScale = 0;
    Interrupt interrupt = Interrupt::none;
    size_t interruptAfter = 0;
  };
  std::vector<Batched> table = {
      {0, "1", 1},
      {7, "59", 7},
      {1, "119", 2},
      {913, "3000", 3},
      {86399, "10001", 100},
      {2, "10001", 9999},
      {2, "10001", 10000},
      {5, "20000", 4096},
      {5, "20000", uint64_t{1} << 19},
      // Bars under the counter: bar 12 at row 7, bars 2 to 6 at row 8.
      {5, "9000", 37, 0.5F},
      {5, "12000", 1000, 0.23F},
      {5, "10100", 333, 1.7F},
      {5, "3000", 5, 6.0F},
      {5, "3000", 1000, 6.0F},
      {3, "1000", 100, 0, Interrupt::breakKey, 300},
      {0, "10001", 1000, 0, Interrupt::close, 9999},
  };
  if (optimisedBuild()) {
    table.push_back({7, "1000000", 65536});
    table.push_back({1234567, "12345.75", 1234});
    for (const auto& [ticks, count] : randomPairs(4, 200000)) table.push_back({ticks, count, 7777});
  }
  for (bool coprocessor : {true, false})
    for (const Batched& b : table) {
      Case c{b.ticks, b.count, coprocessor, b.interrupt, b.interruptAfter, b.barScale};
      c.writesPerFrame = 0;
      c.watch = Watch::everyBatch;
      c.batchThrows = b.batchThrows;
      expectSameStudy(c);
    }
}

// As users run it, no hook at all: the same end, the same screens.
TEST(FastLoop, BatchesAsUsersRunThemEndTheSame) {
  std::vector<std::pair<std::string, float>> table = {{"3000", 6.0F}, {"10100", 1.7F}, {"50000", 0}};
  if (optimisedBuild()) table.emplace_back("1000000", 0);
  for (bool coprocessor : {true, false})
    for (const auto& [count, scale] : table) {
      Case c{7, count, coprocessor, Interrupt::none, 0, scale};
      c.writesPerFrame = 0;
      c.watch = Watch::end;
      expectSameStudy(c);
    }
}

// Each width of lanes the processor runs, the plain ones too, chosen as the
// fast loop chooses them: the same screens at every batch end.
TEST(FastLoop, EveryWidthOfLanesEndsItsBatchesTheSame) {
  std::vector<std::pair<std::string, uint64_t>> table = {{"3000", 1000}, {"20000", 4096}};
  if (optimisedBuild()) table.emplace_back("200000", 65536);
  for (int bytes : {0, 32, 64}) {
    if (widestLanes(bytes) != (bytes == 64 ? Lanes::avx512 : bytes == 32 ? Lanes::avx2 : Lanes::scalar)) {
      std::cout << "vectors of " << bytes << " bytes: not on this processor\n";
      continue;
    }
    for (bool coprocessor : {true, false})
      for (const auto& [count, size] : table) {
        Case c{7, count, coprocessor};
        c.writesPerFrame = 0;
        c.watch = Watch::everyBatch;
        c.batchThrows = size;
        c.vectorBytes = bytes;
        expectSameStudy(c);
      }
  }
}

// Stretches counted by the generator's cycle, from a lowered length on:
// the same screens at every batch end and the same end, over batches that
// end at the row-7 limit and at the study's end, and a break or close.
TEST(FastLoop, StretchesTheCycleCountsEndOnTheStatementLoopsScreens) {
  struct Cycled {
    std::string count;
    uint64_t batchThrows;
    uint64_t cycleFrom;
    Interrupt interrupt = Interrupt::none;
    size_t interruptAfter = 0;
  };
  std::vector<Cycled> table = {
      {"9000", 4000, 1000},
      {"10000", 4000, 1000},
      {"13001", 1500, 700},
      {"30001", 6000, 1000, Interrupt::breakKey, 15999},
      {"30001", 6000, 1000, Interrupt::close, 9999},
  };
  if (optimisedBuild()) table.push_back({"1000000", 200003, 65536});
  for (bool coprocessor : {true, false})
    for (const Cycled& y : table) {
      Case c{3, y.count, coprocessor, y.interrupt, y.interruptAfter};
      c.writesPerFrame = 0;
      c.watch = Watch::everyBatch;
      c.batchThrows = y.batchThrows;
      c.cycleFrom = y.cycleFrom;
      expectSameStudy(c);
    }
}

// From 10^16 the counter prints in the exponent form, whose length goes up
// and down: a batch's prints may reach further along row 8 than the print
// after it, under bars that grow through the counter's cells. Studies whose
// loop starts some throws before a count where that happens (each count a
// Real), compared throw by throw, batch by batch and as users run them,
// with the study's bar scale and with bars over every counter cell.
TEST(FastLoop, DrawsWhatTheStatementLoopDrawsWhereTheCounterPrintsInTheExponentForm) {
  struct Resumed {
    std::string count;
    uint64_t throwsBefore;  // the loop starts at the count less these
  };
  const std::vector<Resumed> table = {
      {"9999999778816", 600},           // 1E13: the last throw's bar over the counter's digits
      {"10000026042368000", 600},       // " 1.0000026042368E+016 ", runs of 10 alike
      {"144115943990099968", 1500},     // " 1.441159439901E+017 ", runs of 100 alike
      {"1152921642045800448", 3500},    // " 1.1529216420458E+018 ", runs of 1000
      {"18446744073709551616", 12000},  // 2^64, past which the counter's working value rounds
      {"3.4028235E38", 600},            // the largest count
  };
  for (bool coprocessor : {true, false})
    for (const Resumed& r : table) {
      const float count = std::stof(r.count);
      const auto last = static_cast<Count>(count);
      for (const Watch watch : {Watch::everyThrow, Watch::everyBatch, Watch::end})
        for (const bool tallBars : {false, true}) {
          if (tallBars && watch == Watch::everyThrow) continue;
          Case c{11, r.count, coprocessor};
          c.writesPerFrame = watch == Watch::everyThrow ? 7 : 0;
          c.watch = watch;
          c.batchThrows = watch == Watch::everyBatch ? 333 : 0;
          c.cycleFrom = 200;
          c.resumeAt = last - r.throwsBefore;
          if (tallBars) c.barScale = 2000.0F / count;
          expectSameStudy(c);
        }
    }
}
