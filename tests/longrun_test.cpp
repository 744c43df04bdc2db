/*
 * Runs whole studies with keys supplied from inside the program's own waits, and reads resident
 * memory and text blocks at fixed stages to show that neither polls nor throws pile anything up.
 * The blocking waits type the throw count; the later polls count themselves, take the readings and
 * at last press n. The tests then compare the readings with each other and with the study's global
 * counters, which outlive the run. The last test fills the text storage itself and checks the
 * error and the clean-up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/RuntimeState.h"
#include "runtime/Text.h"
#include "study/Driver.h"
#include "study/Lifecycle.h"
#include "study/StudyState.h"
#include "support/ProgramFixture.h"

namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested, because a preprocessor without __has_feature could not parse its call even behind a
// defined() test on the same line.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif
#ifdef NDEBUG
constexpr bool optimised = true;
#else
constexpr bool optimised = false;
#endif

// Resident memory of this process in KiB, from the kernel's own count.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  // Without the kernel's status file the result is -1, which the tests reject before they compare
  // readings.
  return -1;
}

struct Reading {
  long residentKiB = -1;
  size_t textBlocks = 0;
};

Reading readNow() { return {residentKiB(), textStorage.blocksInUse()}; }

// Types the answer to the throw count at the blocking waits; at the again
// prompt answers "no key" for `polls` polls, then presses n.
class AgainPromptKeys : public HeadlessRun {
 public:
  AgainPromptKeys(std::string typed, uint64_t polls)
      : HeadlessRun(testOptions()), typed_(std::move(typed)), polls_(polls) {}

  // Called whenever the program waits for a key: blocking while a line is typed, not blocking at
  // the again prompt.
  bool programWaits(bool blocking) override {
    if (blocking) {
      // Another blocking wait after the last typed key means the study did not go as planned;
      // closing ends the run instead of leaving it waiting.
      if (next_ == typed_.size()) {
        console().pc().requestClose();
        return true;
      }
      if (next_ == 0) beforeStudy = readNow();
      char c = typed_[next_++];
      console().pc().keyboard.press({static_cast<uint8_t>(c), c == '\r' ? uint8_t{0x1C} : uint8_t{0}}, {});
      if (c == '\r') entered = std::chrono::steady_clock::now();
      return true;
    }
    if (pollsSeen == 0) {
      atPrompt = std::chrono::steady_clock::now();
      firstPoll = readNow();
    }
    // The first polls may still touch fresh pages; measure after them.
    if (++pollsSeen == 1000) afterWarmUp = readNow();
    // With polls_ at 1 the first poll falls straight through, so n is pressed at once and
    // afterWarmUp keeps its -1.
    if (pollsSeen < polls_) return true;
    lastPoll = readNow();
    console().pc().keyboard.press({'n', 0x31}, {});
    return true;
  }

  Reading beforeStudy;
  Reading firstPoll;
  Reading afterWarmUp;
  Reading lastPoll;
  uint64_t pollsSeen = 0;
  std::chrono::steady_clock::time_point entered;
  std::chrono::steady_clock::time_point atPrompt;

 private:
  std::string typed_;
  size_t next_ = 0;
  uint64_t polls_;
};

struct StudyRun {
  int status = -1;
  std::optional<EndReason> endReason;
};

StudyRun runStudyAgainst(AgainPromptKeys& run) {
  StudyRun result;
  result.status = runBounded(run, longStudyBound);
  result.endReason = run.endReason();
  return result;
}

// Adds in double, so the total stays exact for counts near the limit of a Real.
double countedThrows() {
  double total = 0;
  for (size_t sum = 2; sum <= 12; ++sum) total += studyVars.sumCounts[sum].value;
  return total;
}
}  // namespace

TEST(LongRun, TenMillionPollsAtTheAgainPromptLeaveMemoryFlat) {
  constexpr uint64_t polls = 10'000'000;
  AgainPromptKeys keys("12\r", polls);
  StudyRun result = runStudyAgainst(keys);

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.endReason, EndReason::orderly);
  EXPECT_EQ(keys.pollsSeen, polls);
  EXPECT_EQ(countedThrows(), 12.0);
  // An empty answer takes no storage; nothing made along the way stays.
  EXPECT_EQ(keys.lastPoll.textBlocks, keys.firstPoll.textBlocks);
  // The question, the throws and the chart must have released their texts by the first poll.
  EXPECT_EQ(keys.firstPoll.textBlocks, keys.beforeStudy.textBlocks);
  ASSERT_GT(keys.afterWarmUp.residentKiB, 0);
  // One byte kept per poll would already add about 9,765 KiB.
  EXPECT_LT(keys.lastPoll.residentKiB - keys.afterWarmUp.residentKiB, 1024)
      << "resident memory grew from " << keys.afterWarmUp.residentKiB << " KiB to "
      << keys.lastPoll.residentKiB << " KiB over the polls";
}

TEST(LongRun, SixteenMillionThrowsLeaveMemoryFlatAndEnd) {
  if ((sanitized || !optimised) && std::getenv("DICESTUDY_LONG_TESTS") == nullptr)
    GTEST_SKIP() << "16777215 throws take minutes in a debug or sanitized build; the optimised build runs "
                    "them (DICESTUDY_LONG_TESTS=1 runs them here too)";
  // 16777215 is 2^24 - 1. The throw number ends one higher, at 2^24, the last value a Real reaches
  // by adding 1, since 2^24 + 1 has no Real of its own.
  AgainPromptKeys keys("16777215\r", 1);
  StudyRun result = runStudyAgainst(keys);

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.endReason, EndReason::orderly);
  // Stops here if no poll came, since firstPoll would still hold its defaults.
  ASSERT_EQ(keys.pollsSeen, 1U) << "the again prompt was never reached";
  EXPECT_EQ(countedThrows(), 16777215.0);
  EXPECT_EQ(studyVars.throwNumber.value, 16777216.0F);
  EXPECT_EQ(keys.firstPoll.textBlocks, keys.beforeStudy.textBlocks);
  ASSERT_GT(keys.beforeStudy.residentKiB, 0);
  EXPECT_LT(keys.firstPoll.residentKiB - keys.beforeStudy.residentKiB, 1024)
      << "resident memory grew from " << keys.beforeStudy.residentKiB << " KiB to "
      << keys.firstPoll.residentKiB << " KiB over the throws";

  double seconds = std::chrono::duration<double>(keys.atPrompt - keys.entered).count();
  std::printf("[   info   ] 16777215 throws in %.1f s: %.0f throws a second\n", seconds,
              16777215.0 / seconds);
}

TEST(LongRun, FillingTheTextStorageIsError14AndGivesItAllBack) {
  // Texts alive before the test also occupy blocks, so the counts below allow for them.
  size_t before = textStorage.blocksInUse();
  size_t made = 0;
  size_t inUseAtTheEnd = 0;
  auto result = runBody([&] {
    enterSite(Site(uint16_t{2345}));
    std::vector<Text> kept;
    kept.reserve(TextStorage::blockCount + 1);
    for (;;) {
      // Read before each new text, so the last value kept is the one at the call that fails. The
      // loop has no other way out than that error.
      inUseAtTheEnd = textStorage.blocksInUse();
      kept.push_back(Text::make("sixteen bytes!!!"));
      ++made;
    }
  });
  EXPECT_EQ(result.standardError, "Error 14  at pgm-ctr: 2345 \n");
  EXPECT_EQ(made + before, TextStorage::blockCount);
  EXPECT_EQ(inUseAtTheEnd, TextStorage::blockCount);
  // From row 1, column 1 the report's new line puts it on row 2.
  EXPECT_EQ(rowText(result.end(), 1), std::string(80, ' '));
  EXPECT_EQ(rowText(result.end(), 2), "Error 14  at pgm-ctr: 2345 " + std::string(53, ' '));
  // The error leaves the body and destroys kept, which releases its blocks.
  EXPECT_EQ(textStorage.blocksInUse(), before) << "the texts made before the error were not given back";
}
