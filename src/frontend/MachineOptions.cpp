#include "frontend/MachineOptions.h"

#include <algorithm>
#include <cctype>

#include "frontend/Printable.h"
#include "pc/VirtualPc.h"

namespace {
std::string lowerCase(std::string text) {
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
  if (argument.rfind("--", 0) == 0 && equals != std::string::npos)
    return {argument.substr(0, equals), argument.substr(equals + 1)};
  return {argument, std::nullopt};
}

bool isFlagOption(const std::string& name) { return name == "--help" || name == "-h" || name == "--version"; }

bool takeOptionValue(const OptionWord& word, int argc, const char* const* argv, int& i, std::string& value,
                     std::string& error) {
  if (word.inlineValue) {
    value = *word.inlineValue;
  } else if (i + 1 < argc) {
    value = argv[++i];
  } else {
    error = word.name + " needs a value";
    return false;
  }
  return true;
}

bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

bool parseTicksOption(const std::string& name, const std::string& value, uint32_t& ticks,
                      std::string& error) {
  uint64_t number = 0;
  if (!parseUnsigned(value, lastTickOfDay, number)) {
    error = name + " takes a whole number of ticks from 0 to " + std::to_string(lastTickOfDay) + ", not '" +
            shownValue(value) + "'";
    return false;
  }
  ticks = static_cast<uint32_t>(number);
  return true;
}

bool parseAdapterOption(const std::string& name, const std::string& value, AdapterKind& adapter,
                        std::string& error) {
  if (!parseAdapterKind(lowerCase(value), adapter)) {
    error = name + " takes cga, ega, vga or mda, not '" + shownValue(value) + "'";
    return false;
  }
  return true;
}

bool parseModeOption(const std::string& name, const std::string& value, int& mode, std::string& error) {
  uint64_t number = 0;
  if (!parseUnsigned(value, 7, number)) {
    error = name + " takes a video mode from 0 to 7, not '" + shownValue(value) + "'";
    return false;
  }
  mode = static_cast<int>(number);
  return true;
}

int defaultModeOf(AdapterKind adapter) { return adapter == AdapterKind::mda ? 7 : 3; }

bool checkModeOnAdapter(const std::string& modeName, AdapterKind adapter, int mode, std::string& error) {
  if (adapterCanShow(adapter, mode)) return true;
  error = modeName + " " + std::to_string(mode) + " cannot be shown on the " + adapterName(adapter) +
          " adapter (" + (adapter == AdapterKind::mda ? "mode 7 only" : "modes 0 to 6") + ")";
  return false;
}

bool parseArithmeticOption(const std::string& name, const std::string& value, bool x87Possible,
                           ArithmeticChoice& choice, std::string& error) {
  const std::string kind = lowerCase(value);
  if (kind == "x87" && x87Possible) {
    choice = ArithmeticChoice::x87;
  } else if (kind == "software") {
    choice = ArithmeticChoice::software;
  } else if (kind == "detect") {
    choice = ArithmeticChoice::detect;
  } else {
    error = name + " takes " + (x87Possible ? "x87, software or detect" : "software or detect") + ", not '" +
            shownValue(value) + "'";
    return false;
  }
  return true;
}

void applyArithmetic(std::vector<std::string>& environment, ArithmeticChoice choice) {
  std::erase_if(environment, [](const std::string& entry) { return entry.rfind("87=", 0) == 0; });
  if (choice == ArithmeticChoice::x87) environment.emplace_back("87=T");
  if (choice == ArithmeticChoice::software) environment.emplace_back("87=F");
}
