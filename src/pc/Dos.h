#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Thrown by Dos::exit to leave the program; the host catches it where the
// program was started.
struct ProgramExit {
  int status = 0;
};

// The operating system services the program uses.
class Dos {
 public:
  uint8_t majorVersion = 5;
  uint8_t minorVersion = 0;
  uint32_t freeMemoryKiB = 640;
  // The environment block, entries "NAME=value" in order.
  std::vector<std::string> environment;

  [[nodiscard]] std::optional<std::string> variable(const std::string& name) const;
  // Where a line written to standard error goes; the host's stderr by default.
  std::function<void(const std::string&)> standardErrorSink;
  void writeStandardError(const std::string& line) const;

  [[noreturn]] void exit(int status);
};
