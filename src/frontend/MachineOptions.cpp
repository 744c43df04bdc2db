/*
 * Turns the words of a command line into a machine's settings, refusing a bad value with a message
 * that names the option. A word is cut at its '=' by splitOption, takeOptionValue finds its value
 * there or in the next argument, and MachineOptionReader::read hands that value to the parser for
 * its option and stores the result. The mode and the adapter may come in either order, so they are
 * compared only in finish, which must run after the last option.
 */
#include "frontend/MachineOptions.h"

#include <algorithm>
#include <cctype>

#include "frontend/Printable.h"
#include "pc/VirtualPc.h"

namespace {
std::string lowerCase(std::string text) {
  // std::tolower is undefined for a negative char, so each byte goes through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const char* adapterName(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::cga:
      return "cga";
    case AdapterKind::ega:
      return "ega";
    case AdapterKind::vga:
      return "vga";
    case AdapterKind::mda:
      return "mda";
  }
  return "?";
}
}  // namespace

OptionWord splitOption(const std::string& argument) {
  size_t equals = argument.find('=');
  // The rfind at position 0 tests only the start of the word. "--mode=3" gives "--mode" and "3",
  // and "--x=a=b" keeps "a=b" as its value.
  if (argument.rfind("--", 0) == 0 && equals != std::string::npos)
    return {argument.substr(0, equals), argument.substr(equals + 1)};
  return {argument, std::nullopt};
}

bool isFlagOption(const std::string& name) { return name == "--help" || name == "-h" || name == "--version"; }

Result<std::string> takeOptionValue(const OptionWord& word, int argc, const char* const* argv, int& i) {
  // An inline value counts even when it is empty: "--mode=" yields "" and does not swallow the
  // next argument.
  if (word.inlineValue) return *word.inlineValue;
  // The caller's index ends on the word taken, so a loop's own ++i then steps past it. The word is
  // not examined, so one that begins with a dash is taken too.
  if (i + 1 < argc) return std::string(argv[++i]);
  return Failure{word.name + " needs a value"};
}

std::optional<uint64_t> parseUnsigned(const std::string& text, uint64_t limit) {
  // Twelve digits reach at most 999999999999, far below 2^64, so the sum in the loop cannot
  // overflow. Leading zeros count towards the twelve.
  if (text.empty() || text.size() > 12) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

Result<uint32_t> parseTicksOption(const std::string& name, const std::string& value) {
  auto number = parseUnsigned(value, lastTickOfDay);
  if (!number)
    return Failure{name + " takes a whole number of ticks from 0 to " + std::to_string(lastTickOfDay) +
                   ", not '" + shownValue(value) + "'"};
  return static_cast<uint32_t>(*number);
}

Result<AdapterKind> parseAdapterOption(const std::string& name, const std::string& value) {
  if (auto adapter = parseAdapterKind(lowerCase(value))) return *adapter;
  return Failure{name + " takes cga, ega, vga or mda, not '" + shownValue(value) + "'"};
}

Result<int> parseModeOption(const std::string& name, const std::string& value) {
  // Only the range is checked here; whether the adapter shows the mode waits for
  // checkModeOnAdapter, as --adapter may still follow.
  auto number = parseUnsigned(value, 7);
  if (!number) return Failure{name + " takes a video mode from 0 to 7, not '" + shownValue(value) + "'"};
  return static_cast<int>(*number);
}

int defaultModeOf(AdapterKind adapter) { return adapter == AdapterKind::mda ? 7 : 3; }

Result<void> checkModeOnAdapter(const std::string& modeName, AdapterKind adapter, int mode) {
  if (adapterCanShow(adapter, mode)) return {};
  return Failure{modeName + " " + std::to_string(mode) + " cannot be shown on the " + adapterName(adapter) +
                 " adapter (" + (adapter == AdapterKind::mda ? "mode 7 only" : "modes 0 to 6") + ")"};
}

Result<ArithmeticChoice> parseArithmeticOption(const std::string& name, const std::string& value,
                                               bool x87Possible) {
  const std::string kind = lowerCase(value);
  // Where x87 is not possible the word falls through to the failure, whose list then leaves it
  // out.
  if (kind == "x87" && x87Possible) return ArithmeticChoice::x87;
  if (kind == "software") return ArithmeticChoice::software;
  if (kind == "detect") return ArithmeticChoice::detect;
  return Failure{name + " takes " + (x87Possible ? "x87, software or detect" : "software or detect") +
                 ", not '" + shownValue(value) + "'"};
}

void applyArithmetic(std::vector<std::string>& environment, ArithmeticChoice choice) {
  // Every entry that starts with "87=" goes, duplicates included, while one such as "187=T" stays.
  // With detect nothing is added afterwards, so the variable is absent.
  std::erase_if(environment, [](const std::string& entry) { return entry.rfind("87=", 0) == 0; });
  if (choice == ArithmeticChoice::x87) environment.emplace_back("87=T");
  if (choice == ArithmeticChoice::software) environment.emplace_back("87=F");
}

Result<bool> MachineOptionReader::read(const std::string& option, const std::string& name,
                                       const std::string& value) {
  if (option == "--ticks") {
    auto ticks = parseTicksOption(name, value);
    // The parser's Result holds another type than this one, so its message is wrapped anew. The
    // machine keeps its earlier value when an option is refused.
    if (!ticks) return Failure{ticks.error()};
    machine_.ticks = *ticks;
  } else if (option == "--mode") {
    auto mode = parseModeOption(name, value);
    if (!mode) return Failure{mode.error()};
    machine_.mode = *mode;
    modeGiven_ = true;
  } else if (option == "--adapter") {
    auto adapter = parseAdapterOption(name, value);
    if (!adapter) return Failure{adapter.error()};
    machine_.adapter = *adapter;
  } else if (option == "--arithmetic") {
    auto choice = parseArithmeticOption(name, value, x87Possible_);
    if (!choice) return Failure{choice.error()};
    arithmetic_ = *choice;
  } else {
    // An unknown option is no failure: false lets the caller try it against its own options.
    return false;
  }
  return true;
}

Result<void> MachineOptionReader::finish(const std::string& modeName) {
  // The flag, not the mode's value, tells whether a mode was given: an explicit 3 on an mda
  // adapter must be refused, not quietly turned into 7.
  if (!modeGiven_) machine_.mode = defaultModeOf(machine_.adapter);
  return checkModeOnAdapter(modeName, machine_.adapter, machine_.mode);
}
