#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/Result.h"
#include "pc/Display.h"

// The PC as it stands when the program is started from the DOS prompt.
struct MachineOptions {
  AdapterKind adapter = AdapterKind::vga;
  int mode = 3;  // the video mode found at start-up
  // The clock stands still at this tick; without it, it follows the host's.
  std::optional<uint32_t> ticks;
  uint8_t dosMajor = 5;
  uint8_t dosMinor = 0;
  uint32_t memoryKiB = 640;
  // The environment block, entries "NAME=value" in order.
  std::vector<std::string> environment;
};

// The machine options (--ticks, --adapter, --mode, --arithmetic), read by
// one set of rules so that each front end that takes one takes the same
// values: the headless runner and the terminal take all four, the page its
// address's forms of them, the window --arithmetic alone.

// One word of a command line that starts with a dash: --name=value splits
// at the first '='; a lone dash or -x is never a value form.
struct OptionWord {
  std::string name;
  std::optional<std::string> inlineValue;
};
OptionWord splitOption(const std::string& argument);
// --help, -h and --version, which take no value.
bool isFlagOption(const std::string& name);
// The option's value: after its '=', or the next argument (moving `i` on to
// it); when there is none, says so.
Result<std::string> takeOptionValue(const OptionWord& word, int argc, const char* const* argv, int& i);

// A day of 1193180/65536-Hz ticks is 1573040 of them, counted from 0.
constexpr uint32_t lastTickOfDay = 1573039;

// A whole decimal number of at most 12 digits, no sign, at most `limit`;
// nothing for any other text (the caller says what it wanted).
std::optional<uint64_t> parseUnsigned(const std::string& text, uint64_t limit);

// Each reads one option's value; on a fault it says why, naming the option
// as `name` ("--ticks", or "ticks" where the page's address gave it).
Result<uint32_t> parseTicksOption(const std::string& name, const std::string& value);
Result<AdapterKind> parseAdapterOption(const std::string& name, const std::string& value);
Result<int> parseModeOption(const std::string& name, const std::string& value);

// The start-up mode where none was given: 7 on a monochrome adapter, else 3.
int defaultModeOf(AdapterKind adapter);
// Whether the adapter can show the mode; if not, says so, naming both.
Result<void> checkModeOnAdapter(const std::string& modeName, AdapterKind adapter, int mode);

// The arithmetic the program uses: the host's x87 unit, the software one, or
// the x87 unit where the host has one, as the program finds by itself.
enum class ArithmeticChoice { x87, software, detect };

// x87, software or detect, in any case; where the host has no x87 unit (the web page),
// `x87Possible` is false and x87 is refused.
Result<ArithmeticChoice> parseArithmeticOption(const std::string& name, const std::string& value,
                                               bool x87Possible);
// The program reads its arithmetic from the variable 87 (T or Y the x87
// unit, F software, anything else or none: detect), so the choice replaces
// whatever 87 the environment held: the option wins over the variable.
void applyArithmetic(std::vector<std::string>& environment, ArithmeticChoice choice);

// The four machine options every front end takes (--ticks, --mode,
// --adapter, --arithmetic), read into its machine and its arithmetic; then
// the mode settled: the one given, or the adapter's own.
class MachineOptionReader {
 public:
  MachineOptionReader(MachineOptions& machine, std::optional<ArithmeticChoice>& arithmetic, bool x87Possible)
      : machine_(machine), arithmetic_(arithmetic), x87Possible_(x87Possible) {}
  // Reads `option` (named `name` in a fault) if it is one of the four: true
  // when it was, false for any other option, and why its value is refused.
  Result<bool> read(const std::string& option, const std::string& name, const std::string& value);
  // After the last option: the mode the program starts in, refused where the
  // adapter cannot show it (`modeName` names the option).
  Result<void> finish(const std::string& modeName);

 private:
  MachineOptions& machine_;
  std::optional<ArithmeticChoice>& arithmetic_;
  bool x87Possible_;
  bool modeGiven_ = false;
};
