#include "web/WebOptions.h"

#include <utility>

#include "frontend/MachineOptions.h"

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string percentDecoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size()) {
      int high = hexDigit(text[at + 1]);
      int low = hexDigit(text[at + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    bytes += text[at];
  }
  return bytes;
}

std::optional<WebOptions> parseWebOptions(int argc, const char* const* argv, std::string& error) {
  WebOptions options;
  bool modeGiven = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    std::string value = percentDecoded(argv[i + 1]);
    // The address names them without dashes: ?ticks=, ?adapter=, ?mode=,
    // ?arithmetic=.
    const std::string name = option.substr(2);
    if (option == "--ticks") {
      uint32_t ticks = 0;
      if (!parseTicksOption(name, value, ticks, error)) return std::nullopt;
      options.ticks = ticks;
    } else if (option == "--adapter") {
      if (!parseAdapterOption(name, value, options.adapter, error)) return std::nullopt;
    } else if (option == "--mode") {
      if (!parseModeOption(name, value, options.mode, error)) return std::nullopt;
      modeGiven = true;
    } else if (option == "--arithmetic") {
      ArithmeticChoice choice{};
      if (!parseArithmeticOption(name, value, false, choice, error)) return std::nullopt;
      options.arithmetic = choice;
    } else if (option == "--keys") {
      auto keys = checkKeyScript(value, error);
      if (!keys) {
        // The runner's own message, named as the address names it.
        if (error.rfind("--", 0) == 0) error.erase(0, 2);
        return std::nullopt;
      }
      options.keys = std::move(*keys);
    } else {
      error = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) {
    error = std::string(argv[argc - 1]) + " needs a value";
    return std::nullopt;
  }
  if (!modeGiven) options.mode = defaultModeOf(options.adapter);
  if (!checkModeOnAdapter("mode", options.adapter, options.mode, error)) return std::nullopt;
  return options;
}
