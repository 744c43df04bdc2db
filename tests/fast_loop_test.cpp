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
  const auto addWorking = [&](const Working& w) {
    Ext80 bits = w.bits();
    values[n++] = bits.significand;
    values[n++] = bits.signExponent;
  };
  addWorking(studyVars.wideThrowNumber);
  for (const Working& count : studyVars.wideSumCounts) addWorking(count);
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
  // Above 0: the count from which the study counts in the working format,
  // instead of its own 16777216.
  float wideFrom = 0;
  // The widest vectors the batches may count in, as the fast loop's setting.
  int vectorBytes = 64;
  // What the host counts elsewhere, as the page's workers do: stretches of
  // these many throws, cut into this many blocks counted apart.
  Host::ThrowStretch stretch{};
  int blocks = 1;
  // The host refuses every stretch; or a Ctrl+Break comes while it counts
  // the stretch of this number (from 1).
  bool hostRefuses = false;
  size_t breakInStretch = 0;
  // Above 0: the host counts only this many first blocks of a stretch, as
  // the page's workers stop at a frame.
  size_t blocksCounted = 0;
  // The host counts stretches only from when this many throws are left, as
  // the page's workers once they have started.
  uint64_t hostReadyWithLeft = UINT64_MAX;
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
  if (c.stretch.most != 0)
    text += ", the host counts stretches of " + std::to_string(c.stretch.least) + " to " +
            std::to_string(c.stretch.most) + " throws in " + std::to_string(c.blocks) + " blocks" +
            (c.hostRefuses ? " (refused)" : "") +
            (c.blocksCounted != 0 ? ", the first " + std::to_string(c.blocksCounted) + " counted" : "") +
            (c.breakInStretch != 0 ? ", Ctrl+Break during stretch " + std::to_string(c.breakInStretch) : "");
  return text;
}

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
  std::vector<std::pair<uint64_t, uint64_t>> afterEachBatch;
  // Where the slowed speed steps held the program for a frame: the writes
  // and throws made by then and the picture the window got.
  std::vector<uint64_t> holds;
  uint64_t atEnd = 0;
  EndReason reason = EndReason::orderly;
  int status = -1;
  std::string standardError;
  std::vector<DisplayPicture> waits;
  DisplayPicture end;
  uint64_t fastThrows = 0;
  // The throws of each stretch the host was asked to count.
  std::vector<uint64_t> stretches;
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
class PacingHost : public RecordingRun {
 public:
  PacingHost(HeadlessOptions options, const Case& c, Outcome& outcome)
      : RecordingRun(std::move(options)), case_(c), outcome_(outcome) {}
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
  ThrowStretch throwStretch(uint64_t throwsLeft) override {
    return throwsLeft <= case_.hostReadyWithLeft ? case_.stretch : ThrowStretch{};
  }
  // Each block from its own first seed, as a worker counts it.
  uint64_t countThrows(uint32_t seed, uint64_t throws, uint64_t* counts) override {
    outcome_.stretches.push_back(throws);
    if (outcome_.stretches.size() == case_.breakInStretch)
      machine().keyboard.press(ctrlBreak.key, ctrlBreak.shift);
    if (case_.hostRefuses) return 0;
    const std::vector<ThrowBlock> blocks = throwBlocks(seed, throws, case_.blocks);
    uint64_t counted = 0;
    for (size_t i = 0; i < blocks.size() && (case_.blocksCounted == 0 || i < case_.blocksCounted); ++i) {
      ::countThrows(Lanes::scalar, blocks[i].seed, blocks[i].throws, counts);
      counted += blocks[i].throws;
    }
    return counted;
  }

 private:
  const Case& case_;
  Outcome& outcome_;
};

// The case's study (or its chart and throws) on the reference or the fast
// loop; the throw loop's hooks record into the outcome and interrupt where
// the case says.
Outcome runCase(const Case& c, bool fast, uint64_t handOver = 0, Digested digested = {}) {
  Outcome outcome;
  // The count, then "n" at the again prompt; a broken study never gets there.
  HeadlessOptions options = testOptions(c.barScale > 0 ? "" : c.count + "{Enter}n");
  options.ticks = c.ticks;
  options.environment = {c.coprocessor ? "87=T" : "87=F"};
  PacingHost run(options, c, outcome);
  run.pc().display.setThrottle(c.writesPerFrame);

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
  if (handOver != 0) throwLoop.handOverAt = handOver;
  if (c.wideFrom > 0) throwLoop.wideFrom = c.wideFrom;
  throwLoop.vectorBytesAtMost = c.vectorBytes;
  if (fast && c.watch != Watch::everyThrow) {
    throwLoop.afterThrow = nullptr;
    if (c.watch == Watch::everyBatch)
      throwLoop.afterBatch = [&](uint64_t lastThrow) {
        outcome.afterEachBatch.emplace_back(lastThrow, stateNow(machine().display.picture));
        if (c.interrupt != Interrupt::none && lastThrow == c.interruptAfter) interrupt();
      };
    if (c.batchThrows != 0) throwLoop.batchThrows = c.batchThrows;
  }

  if (c.barScale > 0) {
    const Program chartAndThrows{.run =
                                     [scale = c.barScale, count = std::stof(c.count)] {
                                       resetStudy();
                                       studyVars.throwCount = count;
                                       drawChartFrame();
                                       studyVars.barScale = scale;
                                       labelChart();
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
  outcome.atEnd = stateNow(run.pc().display.picture);
  outcome.reason = *run.endReason();
  outcome.waits = run.waitPictures;
  outcome.end = *run.endPicture();
  return outcome;
}

size_t expectedThrows(const Case& c) {
  if (c.interrupt != Interrupt::none) return c.interruptAfter;
  return static_cast<size_t>(std::stod(c.count));
}

void expectSameOutcome(const Case& c, const Outcome& reference, const Outcome& fast, uint64_t handOver) {
  ASSERT_EQ(fast.afterEachThrow.size(), reference.afterEachThrow.size());
  // The fast loop made the throws before the hand-over itself.
  uint64_t fastOnes = c.fastLoopRuns ? fast.afterEachThrow.size() : 0;
  if (handOver != 0 && fastOnes >= handOver) fastOnes = handOver - 1;
  EXPECT_EQ(fast.fastThrows, fastOnes);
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
// or a stretch the host counts after the most it takes, where at least its
// least are left, or after the blocks the host counted of it (a batch's
// worth of one it refused); and at the last throw printed on row 7 and at
// the last throw the loop makes. Gives the throws of each stretch the host
// is asked to count, and where the batch that counts it ends.
std::vector<uint64_t> expectedBatchEnds(const Case& c, uint64_t lastFast,
                                        std::vector<std::pair<uint64_t, uint64_t>>* stretches = nullptr) {
  const Host::ThrowStretch& stretch = c.stretch;
  std::vector<uint64_t> ends;
  for (uint64_t n = 1; n <= lastFast; n = ends.back() + 1) {
    const bool elsewhere =
        stretch.most != 0 && lastFast - n >= stretch.least && lastFast - n <= c.hostReadyWithLeft;
    uint64_t end = std::min(n + (elsewhere ? stretch.most : c.batchThrows - 1), lastFast);
    if (n <= 9999 && end > 9999) end = 9999;
    if (elsewhere && end - n >= stretch.least) {
      const uint64_t asked = end - n;
      if (c.hostRefuses) end = n + std::min(asked, c.batchThrows - 1);
      if (c.blocksCounted != 0 && !c.hostRefuses) {
        const std::vector<ThrowBlock> blocks = throwBlocks(0, asked, c.blocks);
        end = n;
        for (size_t i = 0; i < std::min(c.blocksCounted, blocks.size()); ++i) end += blocks[i].throws;
      }
      if (stretches != nullptr) stretches->emplace_back(asked, end);
    } else if (elsewhere) {
      // Cut short at 9999 below the least: a batch's worth of it.
      end = std::min(end, n + c.batchThrows - 1);
    }
    ends.push_back(end);
  }
  return ends;
}

// A batched run: at each batch end the state the reference had after that
// throw, and the same end.
void expectSameBatches(const Case& c, const Outcome& reference, const Outcome& fast, uint64_t handOver) {
  uint64_t fastOnes = c.fastLoopRuns ? reference.afterEachThrow.size() : 0;
  if (handOver != 0 && fastOnes >= handOver) fastOnes = handOver - 1;
  EXPECT_EQ(fast.fastThrows, fastOnes);
  EXPECT_TRUE(fast.afterEachThrow.empty());
  if (c.watch == Watch::everyBatch) {
    std::vector<uint64_t> ends;
    for (const auto& [end, state] : fast.afterEachBatch) ends.push_back(end);
    ASSERT_EQ(ends, expectedBatchEnds(c, fastOnes));
    for (const auto& [end, state] : fast.afterEachBatch)
      ASSERT_EQ(state, reference.stateAfterEachThrow[end - 1]) << "after the batch ending at throw " << end;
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

// The study on the reference, then on the fast loop, once for each throw
// at which it hands over to the reference (0: never).
void expectSameStudy(const Case& c, const std::vector<uint64_t>& handOvers = {0}) {
  SCOPED_TRACE(describe(c));
  Outcome reference = runCase(c, false);
  ASSERT_EQ(reference.afterEachThrow.size(), expectedThrows(c));
  EXPECT_EQ(reference.fastThrows, 0U);
  for (uint64_t handOver : handOvers) {
    SCOPED_TRACE("handing over at throw " + std::to_string(handOver));
    const Outcome fast = runCase(c, true, handOver);
    if (c.watch == Watch::everyThrow)
      expectSameOutcome(c, reference, fast, handOver);
    else
      expectSameBatches(c, reference, fast, handOver);
  }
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
  for (const Case& c : cases)
    expectSameStudy(
        c, c.watch == Watch::everyThrow ? std::vector<uint64_t>{0, 2, 9999} : std::vector<uint64_t>{0});
}

// The true wide count, on the host's x87 unit: the whole state compared at
// checkpoints, the display writes at every throw; a mismatch is narrowed
// down to its throw. The long tier compares it throw by throw on both.
TEST(FastLoopSlow, DrawsWhatTheStatementLoopDrawsForAWideCountAtCheckpoints) {
  if (!optimisedBuild()) GTEST_SKIP() << "studies of 16777216 throws run only in the optimised build";
  Case c{.ticks = 4, .count = "16777216", .coprocessor = true, .writesPerFrame = 0};
  constexpr uint64_t every = 4096;
  const Digested checkpoints{.every = every};
  const Outcome reference = runCase(c, false, 0, checkpoints);
  for (uint64_t handOver : {uint64_t{0}, uint64_t{16777210}}) {
    SCOPED_TRACE(describe(c) + ", handing over at throw " + std::to_string(handOver));
    const Outcome fast = runCase(c, true, handOver, checkpoints);
    ASSERT_EQ(fast.afterEachThrow.size(), reference.afterEachThrow.size());
    const auto differs = std::mismatch(reference.afterEachThrow.begin(), reference.afterEachThrow.end(),
                                       fast.afterEachThrow.begin())
                             .first;
    if (differs != reference.afterEachThrow.end()) {
      // Every throw since the last checkpoint, whole.
      const auto first = static_cast<uint64_t>(differs - reference.afterEachThrow.begin()) + 1;
      const uint64_t from = first - (first - 1) % every;
      const Digested narrowed{.every = every, .from = from, .to = first};
      const Outcome narrowedReference = runCase(c, false, 0, narrowed);
      const Outcome narrowedFast = runCase(c, true, handOver, narrowed);
      for (uint64_t n = from; n <= first; ++n)
        ASSERT_EQ(narrowedFast.afterEachThrow[n - 1], narrowedReference.afterEachThrow[n - 1])
            << "after throw " << n;
    }
    expectSameOutcome(c, reference, fast, handOver);
  }
  // As users run it: batches, no hook, the same end.
  Case asUsers = c;
  asUsers.watch = Watch::end;
  SCOPED_TRACE(describe(asUsers));
  const Outcome batched = runCase(asUsers, true);
  expectSameBatches(asUsers, reference, batched, 0);
}

// The long tier: the wide count throw by throw, on both arithmetics.
TEST(FastLoopLong, DrawsWhatTheStatementLoopDrawsForAWideCount) {
  if (!optimisedBuild()) GTEST_SKIP() << "studies of 16777216 throws run only in the optimised build";
  for (Case c : casesFor({{4, "16777216"}})) {
    c.writesPerFrame = 0;
    // Handing over a few throws before the end, as it does from 2^49 on.
    expectSameStudy(c, {0, 16777210});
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

// The rest of a study left to the statement-by-statement loop: from the
// first throw, with the counter at row 7, as it moves to row 8, for the last
// throw alone; and where bars stand over the counter.
TEST(FastLoop, HandsOverToTheStatementLoopAtAnyThrow) {
  for (const Case& c : casesFor({{2, "10001"}})) expectSameStudy(c, {1, 2, 5000, 10000, 10001});
  for (bool coprocessor : {true, false})
    expectSameStudy({5, "3000", coprocessor, Interrupt::none, 0, 6.0F}, {17, 2999});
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
    std::vector<uint64_t> handOvers = {0};
  };
  std::vector<Batched> table = {
      {0, "1", 1},
      {7, "59", 7},
      {1, "119", 2},
      {913, "3000", 3},
      {86399, "10001", 100, 0, Interrupt::none, 0, {0, 5000, 10000, 10001}},
      {2, "10001", 9999},
      {2, "10001", 10000},
      {5, "20000", 4096},
      {5, "20000", uint64_t{1} << 19},
      // Bars under the counter: bar 12 at row 7, bars 2 to 6 at row 8.
      {5, "9000", 37, 0.5F},
      {5, "12000", 1000, 0.23F},
      {5, "10100", 333, 1.7F},
      {5, "3000", 5, 6.0F},
      {5, "3000", 1000, 6.0F, Interrupt::none, 0, {0, 17, 2999}},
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
      expectSameStudy(c, b.handOvers);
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

// Long stretches counted by the host in blocks from their own first seeds,
// as the page's workers count them: the same screens at every batch end
// and the same end, over counts whose stretches end at the row-7 limit, at
// the study's end, with remainders the blocks do not divide; studies too
// short for a stretch stay with the loop; of a refused stretch the loop
// counts a batch; a host that counts the first blocks alone, or starts counting
// mid-study; a Ctrl+Break while the host counts ends the study at the last
// throw it counted. The per-throw paths never hand a stretch over.
TEST(FastLoop, StretchesTheHostCountsEndOnTheStatementLoopsScreens) {
  struct Stretched {
    std::string count;
    Host::ThrowStretch stretch;
    int blocks;
    bool hostRefuses = false;
    size_t breakInStretch = 0;
    uint64_t hostReadyWithLeft = UINT64_MAX;
    size_t blocksCounted = 0;
  };
  std::vector<Stretched> table = {
      {"9000", {1000, 4000}, 3},   // the last 997: a batch
      {"10000", {1000, 4000}, 3},  // a stretch cut short at 9999
      {"13001", {1000, 1500}, 7},  // blocks of 214 and one of 216
      {"14999", {5000, 5000}, 4},  // 4999 left after 9999: batches
      {"15000", {5000, 5000}, 4},  // 5000 left after 9999: a stretch
      {"900", {1000, 4000}, 2},    // too short: the loop counts all
      {"30001", {1000, 6000}, 5, true},
      {"30001", {1000, 6000}, 5, false, 3},
      {"30001", {1000, 6000}, 5, false, 0, 17000},  // the host ready from throw 13001 on
      {"30001", {1000, 6000}, 5, false, 0, UINT64_MAX, 2},
      {"30001", {1000, 6000}, 5, false, 4, UINT64_MAX, 1},
  };
  if (optimisedBuild()) table.push_back({"1000000", {65536, 200003}, 13});
  for (bool coprocessor : {true, false})
    for (const Stretched& s : table) {
      Case c{3, s.count, coprocessor};
      c.writesPerFrame = 0;
      c.watch = Watch::everyBatch;
      c.batchThrows = 700;
      c.stretch = s.stretch;
      c.blocks = s.blocks;
      c.hostRefuses = s.hostRefuses;
      c.breakInStretch = s.breakInStretch;
      c.hostReadyWithLeft = s.hostReadyWithLeft;
      c.blocksCounted = s.blocksCounted;
      std::vector<std::pair<uint64_t, uint64_t>> asked;
      expectedBatchEnds(c, std::stoull(s.count), &asked);
      std::vector<uint64_t> stretches;
      std::vector<uint64_t> stretchEnds;
      for (const auto& [throws, end] : asked) {
        stretches.push_back(throws);
        stretchEnds.push_back(end);
      }
      SCOPED_TRACE(describe(c));
      Case reference = c;
      if (s.breakInStretch != 0) {
        ASSERT_LE(s.breakInStretch, stretchEnds.size());
        reference.interrupt = Interrupt::breakKey;
        reference.interruptAfter = stretchEnds[s.breakInStretch - 1];
        stretches.resize(s.breakInStretch);
      }
      const Outcome statementLoop = runCase(reference, false);
      ASSERT_EQ(statementLoop.afterEachThrow.size(), expectedThrows(reference));
      const Outcome fast = runCase(c, true);
      EXPECT_EQ(fast.stretches, stretches);
      if (s.breakInStretch == 0) {
        expectSameBatches(c, statementLoop, fast, 0);
      } else {
        EXPECT_EQ(fast.reason, EndReason::breakKey);
        EXPECT_EQ(fast.afterEachBatch.back().first, reference.interruptAfter);
        EXPECT_EQ(fast.atEnd, statementLoop.atEnd);
        EXPECT_TRUE(fast.end == statementLoop.end);
      }
    }
  // Throw by throw, or slowed, the host is never asked.
  for (const Watch watch : {Watch::everyThrow, Watch::end}) {
    Case c{3, "12000", false};
    c.writesPerFrame = watch == Watch::end ? 7 : 0;
    c.watch = watch;
    c.stretch = {1000, 4000};
    c.blocks = 2;
    SCOPED_TRACE(describe(c));
    const Outcome fast = runCase(c, true);
    EXPECT_TRUE(fast.stretches.empty());
    EXPECT_EQ(fast.fastThrows, 12000U);
  }
}
