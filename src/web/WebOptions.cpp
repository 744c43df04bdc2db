/*
 * Reads the page's options from name and value pairs and stops at the first fault with a message
 * for the user. Each value is percent-decoded, then offered to the machine option reader, and what
 * that does not take is tried as a key script or speed step. The reader's finish runs once all
 * pairs are in.
 */
#include "web/WebOptions.h"

#include <utility>

#include "frontend/CommandLine.h"
#include "frontend/MachineOptions.h"

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Zero is a valid digit, so -1 marks a character that is none.
  return -1;
}
}  // namespace

std::string percentDecoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    // Two more characters must follow: "%41" becomes 4 * 16 + 1 = 65, "A", while a final "%4" is
    // copied unchanged. Decoded bytes are not scanned again, so "%2541" gives "%41".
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

Result<WebOptions> parseWebOptions(int argc, const char* const* argv) {
  WebOptions options;
  MachineOptionReader machine(options, options.arithmetic, false);
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    std::string value = percentDecoded(argv[i + 1]);
    // The address names them without dashes: ?ticks=, ?adapter=, ?mode=,
    // ?arithmetic=.
    const std::string name = option.substr(2);
    auto read = machine.read(option, name, value);
    if (!read) return Failure{read.error()};
    // A false value is no fault: the reader did not take the option, so the names below are tried.
    if (*read) continue;
    if (option == "--keys") {
      auto keys = checkKeyScript(value);
      if (!keys) {
        // The runner's own message, named as the address names it.
        std::string error = keys.error();
        if (error.rfind("--", 0) == 0) error.erase(0, 2);
        return Failure{error};
      }
      options.keys = std::move(*keys);
    } else if (option == "--speed") {
      auto step = readSpeedStep("speed", value);
      if (!step) return Failure{step.error()};
      options.speed = *step;
    } else {
      return Failure{"unknown option " + option};
    }
  }
  // argv[0] and whole pairs make an odd count; an even one leaves a last option without its value,
  // which the loop skipped.
  if (argc % 2 == 0) {
    return Failure{std::string(argv[argc - 1]) + " needs a value"};
  }
  if (auto settled = machine.finish("mode"); !settled) return Failure{settled.error()};
  return options;
}
