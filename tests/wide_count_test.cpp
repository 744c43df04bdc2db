#include <gtest/gtest.h>

#include "runtime/RuntimeState.h"
#include "runtime/Working.h"
#include "study/StudyState.h"
#include "support/Frame.h"
#include "support/ProgramFixture.h"

// 16777216 throws: a Real can no longer count by one there, so the study
// counts in the working format; it must end with exact counts and show the
// true throw number.
TEST(WideCounts, SixteenMillionThrowsEndWithExactCounts) {
#ifdef DICESTUDY_SLOW_BUILD
  GTEST_SKIP() << "a study of 16777216 throws runs only in the optimised build";
#endif
  auto result = runStudyWith("16777216{Enter}");
  ASSERT_EQ(result.run->endReason(), EndReason::closed);  // keys ran out at the again prompt
  uint64_t total = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    const Working& count = studyVars.wideSumCounts[static_cast<size_t>(sum)];
    float asReal = roundToReal(count);
    EXPECT_GT(asReal, 0.0F);
    unsigned flags = 0;
    total += static_cast<uint64_t>(currentArithmetic->toInteger(count.bits(), Rounding::nearest, 64, flags));
  }
  EXPECT_EQ(total, 16777216U);
  EXPECT_TRUE(studyVars.wideThrowNumber == Working(16777217));
  Frame counter;
  counter.text(8, 1, " 16777216 ");
  const DisplayPicture& prompt = result.wait(result.run->waitPictures.size() - 1);
  for (int y = 56; y < 64; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(pixel(prompt, x, y), counter.pixels[static_cast<size_t>(y * 320 + x)]) << x << "," << y;
}
