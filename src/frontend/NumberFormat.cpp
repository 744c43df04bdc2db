#include "frontend/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The digits of a decimal d.ddd...e±x and its exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal decimalOf(uint64_t mantissa, int exponent) {
  Decimal decimal{std::to_string(mantissa), exponent};
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

bool readsBack(uint64_t mantissa, int digits, int exponent, double magnitude) {
  // mantissa has `digits` digits; its first stands at 10^exponent.
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa),
                exponent - digits + 1);
  return std::strtod(text, nullptr) == magnitude;
}

// The fewest significant digits that read back to magnitude (> 0, finite);
// of those, the nearest to it. Seventeen always read back.
Decimal shortestDigits(double magnitude) {
  for (int digits = 1;; ++digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, magnitude);
    const char* e = std::strchr(text, 'e');
    uint64_t mantissa = 0;
    for (const char* c = text; c != e; ++c)
      if (*c >= '0' && *c <= '9') mantissa = mantissa * 10 + static_cast<uint64_t>(*c - '0');
    const int exponent = std::atoi(e + 1);
    if (digits == 17 || std::strtod(text, nullptr) == magnitude) return decimalOf(mantissa, exponent);
    // The correctly rounded digits are the nearest; where the doubles are
    // spaced unevenly (at a power of two) a neighbour may read back instead.
    uint64_t smallest = 1;
    for (int i = 1; i < digits; ++i) smallest *= 10;
    if (mantissa > smallest && readsBack(mantissa - 1, digits, exponent, magnitude))
      return decimalOf(mantissa - 1, exponent);
    if (mantissa + 1 < smallest * 10 && readsBack(mantissa + 1, digits, exponent, magnitude))
      return decimalOf(mantissa + 1, exponent);
  }
}
}  // namespace

std::string shortestDouble(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const Decimal decimal = shortestDigits(std::fabs(value));
  const std::string& digits = decimal.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = decimal.exponent;

  std::string scientific = digits;
  if (count > 1) scientific.insert(1, 1, '.');
  scientific += exponent < 0 ? "e-" : "e+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string plain;
  if (exponent < 0) {
    plain = "0.";
    plain.append(static_cast<size_t>(-exponent - 1), '0');
    plain += digits;
  } else if (count <= exponent + 1) {
    // A whole number: its exact digits, as to_chars writes it (past 2^53
    // they need not be the shortest digits padded with zeros).
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", std::fabs(value));
    plain = text;
  } else {
    plain = digits;
    plain.insert(static_cast<size_t>(exponent + 1), 1, '.');
  }
  return sign + (plain.size() <= scientific.size() ? plain : scientific);
}
