/*
 * Checks how command lines are read, by comparing tables of words with the exact outcome or fault
 * text. The first test sends its words through read, which builds an argv, runs readCommandLine
 * over a small option table and turns the result into plain strings. The second gives whole
 * command lines to parseHeadlessOptions, and the third calls the row from speedOptionRow directly,
 * with no command line around it. Options are made afresh for each case, so no value carries over
 * to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/CommandLine.h"
#include "frontend/Printable.h"
#include "headless/HeadlessOptions.h"

namespace {
// What a command line came to: the ask and the options taken, or the fault.
struct Outcome {
  std::string said;  // "run", "help", "version" or the fault's line
  // The --value texts in brackets, in the order given, then on success the ticks and the adapter,
  // with no separator between them.
  std::string taken;
};

// The reader over a small table: --value records what it is given,
// --refuse refuses every value, and the machine's --ticks and --adapter.
Outcome read(const std::vector<std::string>& words) {
  std::vector<const char*> argv{"program"};
  // The pointers borrow from words, which must stay unchanged until the reading is done.
  for (const auto& word : words) argv.push_back(word.c_str());
  MachineOptions machine;
  std::optional<ArithmeticChoice> arithmetic;
  MachineOptionReader reader(machine, arithmetic, true);
  static constexpr std::string_view machineNames[] = {"--ticks", "--adapter"};
  std::vector<OptionRow> rows = machineOptionRows(reader, machineNames);
  std::string taken;
  // The row writes into taken as soon as it is called, so values read before a later fault still
  // show: "--value a stray" fails and leaves "[a]".
  rows.push_back({"--value", [&taken](const std::string& value) -> Result<void> {
                    taken.append("[").append(value).append("]");
                    return {};
                  }});
  rows.push_back({"--refuse", [](const std::string& value) -> Result<void> {
                    return Failure{"--refuse refuses '" + shownValue(value) + "'"};
                  }});
  auto ask = readCommandLine(static_cast<int>(argv.size()), argv.data(), rows);
  // A fault returns before the machine's options are added, so ticks or an adapter taken ahead of
  // it are not reported.
  if (!ask) return {ask.error(), taken};
  if (machine.ticks) taken.append("ticks=").append(std::to_string(*machine.ticks));
  // Only ega leaves a mark; another adapter would read the same as none given.
  if (machine.adapter == AdapterKind::ega) taken += "ega";
  // Indexed by the ask's numeric value, so the order here must follow the enum's: 0 run, 1 help, 2
  // version.
  static const char* const names[] = {"run", "help", "version"};
  return {names[static_cast<int>(*ask)], taken};
}

TEST(CommandLine, EachFormAndFaultReadsAsTheHeadlessRunnerReadsIt) {
  struct Case {
    std::vector<std::string> words;
    std::string said;
    std::string taken;
  };
  // The long unknown option is "--" and 50 letters, 52 characters; its fault keeps the first 40,
  // "--" and 38 letters, and then the ellipsis.
  const Case cases[] = {
      {{}, "run", ""},
      {{"--value", "a"}, "run", "[a]"},
      {{"--value=a=b"}, "run", "[a=b]"},
      {{"--value="}, "run", "[]"},
      {{"--value", "-x"}, "run", "[-x]"},  // the next word is the value, whatever it is
      {{"--value", "--"}, "run", "[--]"},
      {{"--value", "1", "--value", "2"}, "run", "[1][2]"},
      {{"--ticks", "7", "--adapter=EGA"}, "run", "ticks=7ega"},
      {{"--"}, "run", ""},
      {{"--value", "a", "--"}, "run", "[a]"},
      {{"--help"}, "help", ""},
      {{"-h"}, "help", ""},
      {{"--version"}, "version", ""},
      {{"--help", "stray"}, "help", ""},  // answered where it stands
      {{"--version", "--help"}, "version", ""},
      {{"--value", "a", "--help"}, "help", "[a]"},
      {{"stray"}, "unexpected argument 'stray' (see --help)", ""},
      {{"-"}, "unexpected argument '-' (see --help)", ""},
      {{"--", "--help"}, "unexpected argument '--help' (see --help)", ""},
      {{"--", "--"}, "unexpected argument '--' (see --help)", ""},
      {{"--value", "a", "stray"}, "unexpected argument 'stray' (see --help)", "[a]"},
      {{"--bogus"}, "unknown option '--bogus' (see --help)", ""},
      {{"--bogus=1"}, "unknown option '--bogus' (see --help)", ""},
      {{"--=x"}, "unknown option '--=x' (see --help)", ""},  // not the "--" that ends the options
      {{"--="}, "unknown option '--=' (see --help)", ""},
      {{"-x"}, "unknown option '-x' (see --help)", ""},
      {{"-h=1"}, "unknown option '-h=1' (see --help)", ""},
      {{"--Value", "a"}, "unknown option '--Value' (see --help)", ""},
      {{"--mode", "3"}, "unknown option '--mode' (see --help)", ""},  // a machine option not in the table
      {{"--\x1b]0;t\a"}, "unknown option '--\\x1b]0;t\\x07' (see --help)", ""},
      {{"\xff"}, "unexpected argument '\\xff' (see --help)", ""},
      {{"--" + std::string(50, 'y')}, "unknown option '--" + std::string(38, 'y') + "…' (see --help)", ""},
      {{"--value"}, "--value needs a value", ""},
      {{"--ticks"}, "--ticks needs a value", ""},
      {{"--help=yes"}, "--help takes no value", ""},
      {{"--version="}, "--version takes no value", ""},
      {{"--refuse", "x\xc0\x80"}, "--refuse refuses 'x\\xc0\\x80'", ""},
      {{"--ticks", "1573040"}, "--ticks takes a whole number of ticks from 0 to 1573039, not '1573040'", ""},
      {{"--adapter", "\x1b[1m"}, "--adapter takes cga, ega, vga or mda, not '\\x1b[1m'", ""},
  };
  for (const Case& c : cases) {
    std::string words;
    // Some cases hold escape and other raw bytes, so the words are made printable before they
    // reach a failure message.
    for (const auto& word : c.words) words.append(" ").append(printable(word));
    Outcome outcome = read(c.words);
    EXPECT_EQ(outcome.said, c.said) << "words:" << words;
    EXPECT_EQ(outcome.taken, c.taken) << "words:" << words;
  }
}

TEST(CommandLine, TheHeadlessRunnersOwnRowsKeepTheirFaults) {
  struct Case {
    std::vector<const char*> argv;
    std::string fault;
  };
  // "--counts=" hands its row an empty value and gets that row's own fault, while a bare
  // "--counts" has no value to hand over and gets the general one. The memory case is one above
  // the top of its range, 1048576.
  const Case cases[] = {
      {{"--counts="}, "--counts needs a file (- for standard output)"},
      {{"--counts"}, "--counts needs a value"},
      {{"--snapshots="}, "--snapshots needs a directory"},
      {{"--keys", "1", "--keys-file", "/dev/null"}, "give --keys or --keys-file, not both"},
      {{"--keys-file", ""}, "--keys-file needs a file (- for standard input)"},
      {{"--dos", "5"}, "--dos takes a version MAJOR.MINOR such as 5.0, not '5'"},
      {{"--memory", "1048577"}, "--memory takes the free memory in KiB from 0 to 1048576, not '1048577'"},
      {{"--snapshot-at", "never"}, "--snapshot-at takes waits or end, not 'never'"},
      {{"--adapter", "mda", "--mode", "3"}, "--mode 3 cannot be shown on the mda adapter (mode 7 only)"},
      {{"--graphics", "text"}, "unknown option '--graphics' (see --help)"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"dicestudy-headless"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    auto options = parseHeadlessOptions(static_cast<int>(argv.size()), argv.data());
    // An assertion, not an expectation: error() may be asked for only when the parse failed. It
    // ends the whole test, so later cases do not run.
    ASSERT_FALSE(options) << c.fault;
    EXPECT_EQ(options.error(), c.fault);
  }
  // Mixes the "--name=value" form with the two-word form in one command line, and leaves out
  // --mode.
  const char* const good[] = {"dicestudy-headless", "--dos=3.30", "--memory", "512",       "--counts", "-",
                              "--snapshot-at=end",  "--keys",     "x",        "--adapter", "mda"};
  auto options = parseHeadlessOptions(static_cast<int>(std::size(good)), good);
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->dosMajor, 3);
  // The minor version is the whole number after the point, 30, and not a decimal fraction.
  EXPECT_EQ(options->dosMinor, 30);
  EXPECT_EQ(options->memoryKiB, 512U);
  EXPECT_EQ(options->counts, std::optional<std::string>("-"));
  EXPECT_EQ(options->snapshotAt, SnapshotAt::end);
  EXPECT_TRUE(options->keysGiven);
  EXPECT_EQ(options->mode, 7);  // the adapter's own
}
}  // namespace

// --speed, the window's and the terminal's (the page reads ?speed= with the
// same words): the steps 0 to 7, and one line for anything else.
TEST(CommandLine, TheSpeedStepIsZeroToSeven) {
  struct Case {
    std::string value;
    std::optional<int> step;
  };
  // "07" is refused though its number would be in range, so the spelling counts as well as the
  // value; 8 and -1 lie just outside either end.
  const Case cases[] = {{"0", 0},
                        {"4", 4},
                        {"7", 7},
                        {"8", std::nullopt},
                        {"-1", std::nullopt},
                        {"", std::nullopt},
                        {"07", std::nullopt},
                        {"x", std::nullopt}};
  for (const Case& c : cases) {
    std::optional<int> speed;
    // The row stores an accepted step in speed, which is why speed is declared first and outlives
    // it.
    const OptionRow row = speedOptionRow(speed);
    const auto read = row.take(c.value);
    if (c.step) {
      ASSERT_TRUE(read) << c.value << ": " << read.error();
      EXPECT_EQ(speed, c.step) << c.value;
    } else {
      ASSERT_FALSE(read) << c.value;
      EXPECT_EQ(read.error(),
                "--speed takes a step from 0 (full speed) to 7 (the slowest), not '" + c.value + "'");
      // A refused value must leave the option unset, as if it had not been given.
      EXPECT_FALSE(speed.has_value());
    }
  }
}
