#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/RuntimeState.h"
#include "runtime/Working.h"
#include "study/StudyState.h"
#include "support/Frame.h"
#include "support/ProgramFixture.h"

// 16777216 throws: a Real can no longer count by one there, so the study
// counts exactly past it; it must end with exact counts and show the true
// throw number.
TEST(WideCounts, SixteenMillionThrowsEndWithExactCounts) {
#ifdef DICESTUDY_SLOW_BUILD
  GTEST_SKIP() << "a study of 16777216 throws runs only in the optimised build";
#endif
  auto result = runStudyWith("16777216{Enter}");
  ASSERT_EQ(result.run->endReason(), EndReason::closed);  // keys ran out at the again prompt
  Count total = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    const Count count = studyVars.wideSumCounts[static_cast<size_t>(sum)].value;
    EXPECT_TRUE(count > 0) << sum;
    total += count;
  }
  EXPECT_TRUE(total == 16777216U) << decimalText(total);
  EXPECT_TRUE(studyVars.wideThrowNumber.value == 16777217U);
  Frame counter;
  counter.text(8, 1, " 16777216 ");
  const DisplayPicture& prompt = result.wait(result.run->waitPictures.size() - 1);
  for (int y = 56; y < 64; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(pixel(prompt, x, y), counter.pixels[static_cast<size_t>(y * 320 + x)]) << x << "," << y;
}

// Counts whose Real is 2^64 or more: an 80-bit counter stops counting by one
// there (1 + 2^64 rounds back), so such a study never ended. Each now ends,
// with counts that add up to the throws made and the counter past them.
TEST(WideCounts, StudiesPast2To64ThrowsEndWithExactCounts) {
  for (const char* count : {"1.8446744E19", "1E20", "1E30", "3.4028235E38"}) {
    SCOPED_TRACE(count);
    auto result = runStudyWith(std::string(count) + "{Enter}");
    ASSERT_EQ(result.run->endReason(), EndReason::closed);  // keys ran out at the again prompt
    const auto throws = static_cast<Count>(std::stof(count));
    Count total = 0;
    for (int sum = 2; sum <= 12; ++sum) total += studyVars.wideSumCounts[static_cast<size_t>(sum)].value;
    EXPECT_EQ(decimalText(total), decimalText(throws));
    EXPECT_EQ(decimalText(studyVars.wideThrowNumber.value), decimalText(throws + 1));
    // Each sum near its share of the throws: 36 times a count against the
    // ways it has, within a thousandth.
    for (int sum = 2; sum <= 12; ++sum) {
      const int ways = 6 - std::abs(sum - 7);
      const long double share =
          static_cast<long double>(studyVars.wideSumCounts[static_cast<size_t>(sum)].value) /
          static_cast<long double>(throws);
      EXPECT_NEAR(static_cast<double>(share * 36 / ways), 1.0, 1e-3) << sum;
    }
  }
}
