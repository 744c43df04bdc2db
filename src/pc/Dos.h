#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/Host.h"

// The operating system services the program uses.
class Dos {
 public:
  explicit Dos(const Host& host) : host_(host) {}
  uint8_t majorVersion = 5;
  uint8_t minorVersion = 0;
  uint32_t freeMemoryKiB = 640;
  // The environment block, entries "NAME=value" in order.
  std::vector<std::string> environment;

  [[nodiscard]] std::optional<std::string> variable(const std::string& name) const;
  // A line to standard error, given to the host.
  void writeStandardError(const std::string& line) const { host_.standardError(line); }

  // The status the program leaves with: it always ends with 0, however it
  // ended (the front ends tell the ends apart by the host's end reason).
  static constexpr int exitStatus = 0;

 private:
  const Host& host_;
};
