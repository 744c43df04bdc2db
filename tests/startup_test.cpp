/*
 * Checks what start-up settles before a program's body runs: whether the screen waits for retrace,
 * which arithmetic is used, and how the display found is taken over and handed back. The table
 * tests put variables or parsed options into a run, and the body copies the globals start-up has
 * set into locals that are compared after the run. The screen test prepares the display before the
 * run and reads the same display again afterwards.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "frontend/MachineOptions.h"
#include "headless/HeadlessOptions.h"
#include "runtime/Machine.h"
#include "runtime/Working.h"
#include "screen/TextScreen.h"
#include "support/ProgramFixture.h"

// Without a usable CGASNOWCHK the adapter decides: cga waits for retrace, vga and ega do not. A
// value read as true or false overrides that in either direction.
TEST(StartUp, TheEnvironmentChoosesRetraceWaitAndTheArithmetic) {
  // `coprocessor` is the unit chosen on a host that has one; a host without
  // it runs every case in software.
  struct Case {
    AdapterKind adapter;
    std::vector<std::string> environment;
    bool retrace;
    bool coprocessor;
  };
  // Values that are not understood change nothing: "maybe" leaves cga waiting, an empty value
  // leaves vga not waiting, and 87=no still gets the unit though 87=False does not. 870=F shows
  // that the name must match whole, not just begin with 87.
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
          chosen = currentArithmetic;
        },
        options);
    std::string name = c.environment.empty() ? "no variables" : c.environment[0];
    EXPECT_EQ(retrace, c.retrace) << name;
    // The arithmetics are told apart by address. A null coprocessorArithmetic means the host has
    // no unit, and then every row expects software.
    const ExtendedArithmetic* expected =
        c.coprocessor && coprocessorArithmetic != nullptr ? coprocessorArithmetic : &softwareArithmetic;
    EXPECT_EQ(chosen, expected) << name << (chosen == &softwareArithmetic ? ": software" : ": the unit");
  }
}

// --arithmetic, in any case and either form, wins over the variable 87,
// however often the environment names it; without it 87 decides as always.
TEST(StartUp, TheArithmeticOptionWinsOverTheVariable) {
  struct Case {
    std::vector<std::string> environment;
    std::vector<const char*> arguments;
    bool coprocessor;
  };
  // Here detect is not the same as leaving the option out: with 87=F, detect still takes the unit,
  // while no option gives software.
  const Case cases[] = {
      {{"87=T"}, {"--arithmetic", "software"}, false},
      {{"87=F"}, {"--arithmetic", "x87"}, true},
      {{"87=F"}, {"--arithmetic=detect"}, true},
      {{"87=F", "87=F"}, {"--arithmetic=X87"}, true},
      {{"PATH=/bin", "87=Y"}, {"--arithmetic", "Software"}, false},
      {{}, {"--arithmetic", "software"}, false},
      {{"87=F"}, {}, false},
      {{"87=T"}, {}, true},
  };
  for (const auto& c : cases) {
    // The program's name fills argv[0], so the options under test start at index 1.
    std::vector<const char*> argv{"dicestudy-headless"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    auto parsed = parseHeadlessOptions(static_cast<int>(argv.size()), argv.data());
    // Only the last variable labels a failure, so the PATH row reads "87=Y, --arithmetic
    // Software".
    std::string name = (c.environment.empty() ? std::string("no variables") : c.environment.back()) + ",";
    for (const char* argument : c.arguments) name += std::string(" ") + argument;
    ASSERT_TRUE(parsed) << name << ": " << parsed.error();
    HeadlessOptions options = testOptions();
    // Only the arithmetic is carried over from the parsed command line; the other settings stay
    // those of testOptions.
    options.arithmetic = parsed->arithmetic;
    options.environment = c.environment;
    const ExtendedArithmetic* chosen = nullptr;
    runBody([&] { chosen = currentArithmetic; }, options);
    const ExtendedArithmetic* expected =
        c.coprocessor && coprocessorArithmetic != nullptr ? coprocessorArithmetic : &softwareArithmetic;
    EXPECT_EQ(chosen, expected) << name << (chosen == &softwareArithmetic ? ": software" : ": the unit");
  }
}

// The web page has no x87 unit to offer: there x87 is refused by name.
TEST(StartUp, TheArithmeticOptionsValues) {
  struct Case {
    std::string value;
    bool x87Possible;
    std::string error;  // empty: taken
  };
  // Where x87 is not possible, the message also drops it from the values offered.
  const Case cases[] = {
      {"x87", true, ""},
      {"SOFTWARE", false, ""},
      {"detect", false, ""},
      {"x87", false, "arithmetic takes software or detect, not 'x87'"},
      {"x86", true, "arithmetic takes x87, software or detect, not 'x86'"},
      {"", true, "arithmetic takes x87, software or detect, not ''"},
      {"soft ware", true, "arithmetic takes x87, software or detect, not 'soft ware'"},
  };
  for (const auto& c : cases) {
    auto taken = parseArithmeticOption("arithmetic", c.value, c.x87Possible);
    EXPECT_EQ(static_cast<bool>(taken), c.error.empty()) << c.value;
    // Compared for accepted values too, so error() must then give an empty text.
    EXPECT_EQ(taken.error(), c.error) << c.value;
  }
}

// A 64-bit significand in long double marks the x87 extended format; other builds skip the test.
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
  run.console().pc().display.picture.cursorStart = 6;
  run.console().pc().display.picture.cursorEnd = 7;
  uint16_t shape = 0;
  Program program{.run = [&shape] {
    shape = textScreen.startupCursorShape;
    moveCursor(3, 9);
  }};
  EXPECT_EQ(runBounded(run, program), 0);
  // The start line is in the high byte and the end line in the low one: 11 is 0x0B and 12 is 0x0C.
  EXPECT_EQ(shape, 0x0B0C);
  const DisplayPicture& after = run.console().pc().display.picture;
  EXPECT_EQ(after.mode, 7);
  EXPECT_EQ(after.cursorStart, 11);
  EXPECT_EQ(after.cursorEnd, 12);
  // moveCursor counts from 1 and the hardware cursor from 0, so (3, 9) is left at row 2, column 8.
  EXPECT_EQ(after.hardwareCursorRow, 2);
  EXPECT_EQ(after.hardwareCursorColumn, 8);
}
