#include "web/WebOptions.h"

#include "frontend/MachineOptions.h"

std::optional<WebOptions> parseWebOptions(int argc, const char* const* argv, std::string& error) {
  WebOptions options;
  bool modeGiven = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    std::string value = argv[i + 1];
    // The address names them without dashes: ?ticks=, ?adapter=, ?mode=.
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
