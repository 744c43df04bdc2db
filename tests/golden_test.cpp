#include "support/Golden.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ProgramFixture.h"

// Whole studies driven by scripted keys on a clock standing still, each
// compared with a reviewed picture of the screen it reaches.
namespace {
enum class Moment { lastWait, end };

struct GoldenStudy {
  const char* name;
  const char* keys;
  uint32_t ticks;
  Moment moment;
};

const DisplayPicture& pictureAt(const ProgramRun& result, Moment moment) {
  if (moment == Moment::end) return result.end();
  return result.run->waitPictures.back();
}
}  // namespace

TEST(GoldenScreens, WholeStudiesLookAsReviewed) {
  const GoldenStudy studies[] = {
      // The title and its question, the cursor after "Quanti lanci? ".
      {"title", "", 0, Moment::lastWait},
      // Three answers below one asked again, a fourth being typed.
      {"entry-rejections", "0{Enter}-3{Enter}abc{Enter}12", 0, Moment::lastWait},
      // 150 throws from a clock at tick 123456, the again prompt waiting.
      {"chart-again", "150{Enter}", 123456, Moment::lastWait},
      // "s" and a second study of 7 throws: the first study's bars are gone.
      {"second-study", "150{Enter}s7{Enter}", 123456, Moment::lastWait},
      // 1E39 overflows a Real: the report under the entry.
      {"error-report", "1E39{Enter}", 0, Moment::end},
      // "n" at the again prompt: the closing screen before the display is given back.
      {"closing", "4{Enter}n", 0, Moment::end},
  };
  for (const GoldenStudy& study : studies) {
    HeadlessOptions options = testOptions();
    options.ticks = study.ticks;
    auto result = runStudyWith(study.keys, options);
    ASSERT_FALSE(result.run->waitPictures.empty()) << study.name;
    EXPECT_TRUE(matchesGolden(study.name, pictureAt(result, study.moment)));
  }
}
