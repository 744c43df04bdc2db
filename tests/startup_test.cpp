#include <gtest/gtest.h>

#include <string>

#include "runtime/Machine.h"
#include "runtime/Working.h"
#include "screen/TextScreen.h"
#include "support/ProgramFixture.h"

TEST(StartUp, TheEnvironmentChoosesRetraceWaitAndTheArithmetic) {
  struct Case {
    AdapterKind adapter;
    std::vector<std::string> environment;
    bool retrace;
    bool coprocessor;
  };
  const bool host = coprocessorArithmetic != nullptr;
  const Case cases[] = {
      {AdapterKind::cga, {}, true, host},
      {AdapterKind::vga, {}, false, host},
      {AdapterKind::ega, {}, false, host},
      {AdapterKind::vga, {"CGASNOWCHK=Yes"}, true, host},
      {AdapterKind::vga, {"CGASNOWCHK=true"}, true, host},
      {AdapterKind::cga, {"CGASNOWCHK=f"}, false, host},
      {AdapterKind::cga, {"CGASNOWCHK=maybe"}, true, host},
      {AdapterKind::vga, {"CGASNOWCHK="}, false, host},
      {AdapterKind::vga, {"87=y"}, false, host},
      {AdapterKind::vga, {"87=False"}, false, false},
      {AdapterKind::vga, {"87=no"}, false, host},
      {AdapterKind::vga, {"870=F"}, false, host},
  };
  for (const auto& c : cases) {
    HeadlessOptions options = testOptions();
    options.adapter = c.adapter;
    options.environment = c.environment;
    bool retrace = false;
    bool coprocessor = false;
    runBody(
        [&] {
          retrace = textScreen.retraceWait;
          coprocessor = usingCoprocessor();
        },
        options);
    std::string name = c.environment.empty() ? "no variables" : c.environment[0];
    EXPECT_EQ(retrace, c.retrace) << name;
    EXPECT_EQ(coprocessor, c.coprocessor) << name;
  }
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
  Program program{[] {
                    shape = textScreen.startupCursorShape;
                    moveCursor(3, 9);
                  },
                  nullptr};
  EXPECT_EQ(runBounded(run, program), 0);
  EXPECT_EQ(shape, 0x0B0C);
  const DisplayPicture& after = run.pc().display.picture;
  EXPECT_EQ(after.mode, 7);
  EXPECT_EQ(after.cursorStart, 11);
  EXPECT_EQ(after.cursorEnd, 12);
  EXPECT_EQ(after.hardwareCursorRow, 2);
  EXPECT_EQ(after.hardwareCursorColumn, 8);
}
