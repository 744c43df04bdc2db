#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "runtime/Machine.h"
#include "runtime/Working.h"
#include "screen/TextScreen.h"
#include "support/ProgramFixture.h"

TEST(StartUp, TheEnvironmentChoosesRetraceWaitAndTheArithmetic) {
  // `coprocessor` is the unit chosen on a host that has one; a host without
  // it runs every case in software.
  struct Case {
    AdapterKind adapter;
    std::vector<std::string> environment;
    bool retrace;
    bool coprocessor;
  };
  const Case cases[] = {
      {AdapterKind::cga, {}, true, true},
      {AdapterKind::vga, {}, false, true},
      {AdapterKind::ega, {}, false, true},
      {AdapterKind::vga, {"CGASNOWCHK=Yes"}, true, true},
      {AdapterKind::vga, {"CGASNOWCHK=true"}, true, true},
      {AdapterKind::cga, {"CGASNOWCHK=f"}, false, true},
      {AdapterKind::cga, {"CGASNOWCHK=maybe"}, true, true},
      {AdapterKind::vga, {"CGASNOWCHK="}, false, true},
      {AdapterKind::vga, {"87=y"}, false, true},
      {AdapterKind::vga, {"87=False"}, false, false},
      {AdapterKind::vga, {"87=no"}, false, true},
      {AdapterKind::vga, {"870=F"}, false, true},
  };
  for (const auto& c : cases) {
    HeadlessOptions options = testOptions();
    options.adapter = c.adapter;
    options.environment = c.environment;
    bool retrace = false;
    const ExtendedArithmetic* chosen = nullptr;
    runBody(
        [&] {
          retrace = textScreen.retraceWait;
          chosen = arithmetic;
        },
        options);
    std::string name = c.environment.empty() ? "no variables" : c.environment[0];
    EXPECT_EQ(retrace, c.retrace) << name;
    const ExtendedArithmetic* expected =
        c.coprocessor && coprocessorArithmetic != nullptr ? coprocessorArithmetic : &softwareArithmetic;
    EXPECT_EQ(chosen, expected) << name << (chosen == &softwareArithmetic ? ": software" : ": the unit");
  }
}

TEST(StartUp, AnX87HostHasTheUnit) {
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
  // Were the unit not found here, every arithmetic test would run in
  // software only and still pass.
  EXPECT_NE(coprocessorArithmetic, nullptr);
#else
  GTEST_SKIP() << "not an x87 host";
#endif
}

TEST(StartUp, TheScreenIsTakenAsFoundAndGivenBack) {
  HeadlessOptions options = testOptions();
  options.mode = 7;
  options.adapter = AdapterKind::mda;
  HeadlessRun run(options);
  // A monochrome cursor of lines 6 and 7 is remembered as 11 and 12.
  run.pc().display.picture.cursorStart = 6;
  run.pc().display.picture.cursorEnd = 7;
  static uint16_t shape = 0;
  Program program{.run = [] {
    shape = textScreen.startupCursorShape;
    moveCursor(3, 9);
  }};
  EXPECT_EQ(runBounded(run, program), 0);
  EXPECT_EQ(shape, 0x0B0C);
  const DisplayPicture& after = run.pc().display.picture;
  EXPECT_EQ(after.mode, 7);
  EXPECT_EQ(after.cursorStart, 11);
  EXPECT_EQ(after.cursorEnd, 12);
  EXPECT_EQ(after.hardwareCursorRow, 2);
  EXPECT_EQ(after.hardwareCursorColumn, 8);
}
