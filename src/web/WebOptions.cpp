#include "web/WebOptions.h"

#include "pc/VirtualPc.h"

namespace {
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}
}  // namespace

std::optional<WebOptions> parseWebOptions(int argc, const char* const* argv, std::string& error) {
  WebOptions options;
  bool modeGiven = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    std::string value = argv[i + 1];
    uint64_t number = 0;
    if (option == "--ticks") {
      if (!parseUnsigned(value, 0xFFFFFFFFu, number)) {
        error = "ticks takes a whole number of ticks from 0 to 4294967295, not '" + value + "'";
        return std::nullopt;
      }
      options.ticks = static_cast<uint32_t>(number);
    } else if (option == "--adapter") {
      if (!parseAdapterKind(value, options.adapter)) {
        error = "adapter takes cga, ega, vga or mda, not '" + value + "'";
        return std::nullopt;
      }
    } else if (option == "--mode") {
      if (!parseUnsigned(value, 7, number)) {
        error = "mode takes a video mode from 0 to 7, not '" + value + "'";
        return std::nullopt;
      }
      options.mode = static_cast<int>(number);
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
  if (!modeGiven) options.mode = options.adapter == AdapterKind::mda ? 7 : 3;
  if (!adapterCanShow(options.adapter, options.mode)) {
    error = "mode " + std::to_string(options.mode) + " cannot be shown on this adapter";
    return std::nullopt;
  }
  return options;
}
