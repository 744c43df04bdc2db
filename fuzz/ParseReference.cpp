/*
 * Computes the expected result of reading a number, independently of the working arithmetic.
 * expectedParse skips blanks, reads a radix or decimal literal through a Scanner, rounds its exact
 * value to 64 bits and hands that to fromWorking, which packs it and rounds it again to binary32.
 * A refused literal and a zero both give the all-zero result, and text after the literal is
 * ignored.
 */
#include "ParseReference.h"

#include <array>
#include <optional>

#include "ExactRounding.h"

namespace {
// Far below any exponent reached here, so the 64-bit roundings keep their full 64 bits.
constexpr int64_t unlimited = -(int64_t{1} << 40);

// A decimal number as written: value = digits * 10^power, with its sign.
struct Literal {
  bool negative = false;
  uint64_t digits = 0;
  int power = 0;
};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit in any base up to 16, or 99.
unsigned digitValue(char c) {
  if (isDecimalDigit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  // Not below any base, so a single comparison with the base also ends the digits.
  return 99;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  [[nodiscard]] bool more() const { return at_ < text_.size(); }
  [[nodiscard]] char peek() const { return more() ? text_[at_] : '\0'; }
  void skip() { ++at_; }
  bool take(char a, char b = '\0') {
    if (!more() || (peek() != a && (b == '\0' || peek() != b))) return false;
    ++at_;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// After "&": nothing when the digits are missing or too many.
std::optional<int> readRadix(Scanner& in) {
  unsigned base = 8;
  if (in.take('H', 'h'))
    base = 16;
  else if (in.take('B', 'b'))
    base = 2;
  else if (in.take('O', 'o') || in.take('Q', 'q'))
    base = 8;
  uint32_t value = 0;
  int count = 0;
  while (in.more() && digitValue(in.peek()) < base) {
    value = value * base + digitValue(in.peek());
    in.skip();
    // Tested at each digit, so value never outgrows 32 bits; leading zeros do no harm.
    if (value > 0xFFFF) return std::nullopt;
    ++count;
  }
  if (count == 0) return std::nullopt;
  // The 16 bits are read as two's complement: &HFFFF gives 65535 - 65536 = -1.
  return value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

std::optional<Literal> readDecimal(Scanner& in) {
  Literal literal;
  if (in.take('-'))
    literal.negative = true;
  else
    in.take('+');
  int count = 0;
  int fraction = 0;
  while (isDecimalDigit(in.peek())) {
    // Digits past the 18th are counted but not added, which keeps the number within 64 bits until
    // the count refuses it below. Leading zeros count as digits.
    if (++count <= 18) literal.digits = literal.digits * 10 + static_cast<uint64_t>(in.peek() - '0');
    in.skip();
  }
  if (in.take('.')) {
    while (isDecimalDigit(in.peek())) {
      if (++count <= 18) literal.digits = literal.digits * 10 + static_cast<uint64_t>(in.peek() - '0');
      ++fraction;
      in.skip();
    }
  }
  if (count < 1 || count > 18) return std::nullopt;
  int exponent = 0;
  if (in.take('E', 'e') || in.take('D', 'd')) {
    bool negative = in.take('-');
    if (!negative) in.take('+');
    if (!isDecimalDigit(in.peek())) return std::nullopt;
    while (isDecimalDigit(in.peek())) {
      exponent = exponent * 10 + (in.peek() - '0');
      // Stopping here also keeps a long run of exponent digits from overflowing the int.
      if (exponent > 324) return std::nullopt;
      in.skip();
    }
    if (negative) exponent = -exponent;
  }
  // 1.25E3 has digits 125 and fraction 2, so the power is 3 - 2 = 1 and the value 125 * 10.
  literal.power = exponent - fraction;
  // The table of powers ends at 306, and negative powers use it through their magnitude.
  if (literal.power < -306 || literal.power > 306) return std::nullopt;
  return literal;
}

// 10^n rounded to 64 bits, as the working format holds it.
const Rounded& roundedPowerOfTen(int n) {
  // Built once, on the first call. The running power stays exact, so each entry is rounded only
  // once and no error builds up from entry to entry.
  static const std::array<Rounded, 307> table = [] {
    std::array<Rounded, 307> values{};
    BigUnsigned exact(1);
    for (int k = 0; k <= 306; ++k) {
      values[static_cast<size_t>(k)] = roundQuotient(exact, BigUnsigned(1), 64, unlimited);
      exact = exact * BigUnsigned(10);
    }
    return values;
  }();
  return table[static_cast<size_t>(n)];
}

ParseExpectation fromWorking(bool negative, const Rounded& working) {
  ParseExpectation result;
  if (working.significand == 0) return result;
  uint16_t sign = negative ? 0x8000 : 0;
  result.significand = working.significand;
  // The significand has its top bit set here, so that bit is worth 2^(exponent + 63). The value 1
  // is 2^63 with exponent -63, which gives the biased exponent 16383.
  result.signExponent = static_cast<uint16_t>(sign | (working.exponent + 63 + 16383));

  BigUnsigned n;
  BigUnsigned d;
  asQuotient(working, n, d);
  // Starts from the 64-bit value and not from the literal, so the result includes the effect of
  // rounding twice.
  Rounded single = roundQuotient(n, d, 24, -149);
  uint32_t signBit = negative ? 0x80000000U : 0;
  // Fewer than 24 bits occur only at exponent -149, the subnormals, whose exponent field is 0. A
  // subnormal rounded up to 2^23 goes to the last branch and gets field -149 + 23 + 127 = 1.
  if (single.significand < (1U << 23)) {
    result.realBits = signBit | static_cast<uint32_t>(single.significand);
  } else if (single.exponent + 23 > 127) {
    result.overflow = true;
    result.realBits = signBit | 0x7F800000U;
  } else {
    auto biased = static_cast<uint32_t>(single.exponent + 23 + 127);
    result.realBits = signBit | biased << 23 | (static_cast<uint32_t>(single.significand) & 0x7FFFFFU);
  }
  return result;
}
}  // namespace

ParseExpectation expectedParse(std::string_view text) {
  Scanner in(text);
  while (in.take(' ', '\t') || in.take('\n')) {
  }
  if (in.take('&')) {
    std::optional<int> value = readRadix(in);
    if (!value || *value == 0) return {};
    uint64_t magnitude = static_cast<uint64_t>(*value < 0 ? -*value : *value);
    return fromWorking(*value < 0, roundQuotient(BigUnsigned(magnitude), BigUnsigned(1), 64, unlimited));
  }
  std::optional<Literal> literal = readDecimal(in);
  if (!literal || literal->digits == 0) return {};

  BigUnsigned power;
  BigUnsigned powerDivisor;
  // A negative power divides by the rounded 10^|power| instead of multiplying by a rounded
  // fraction: 5E-1 is 5 / 10.
  asQuotient(roundedPowerOfTen(literal->power < 0 ? -literal->power : literal->power), power, powerDivisor);
  BigUnsigned digits(literal->digits);
  Rounded working = literal->power >= 0 ? roundQuotient(digits * power, powerDivisor, 64, unlimited)
                                        : roundQuotient(digits * powerDivisor, power, 64, unlimited);
  return fromWorking(literal->negative, working);
}
