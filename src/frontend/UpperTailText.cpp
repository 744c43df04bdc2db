#include "frontend/UpperTailText.h"

// In fixed point: whole numbers counting units of 2^-256, so that the text
// is the same on every machine. A statistic below 36 x 2^128 puts log10 of
// the tail above -2.6E39 (about -2^131); the few units each step rounds off
// leave it within about 2^-118, far inside the 17 digits' 2^-57.
namespace {
constexpr unsigned fractionBits = 256;
const Whole one = Whole(1) << fractionBits;

// atanh z = z + z^3/3 + z^5/5 + ..., for 0 <= z <= 1/3: each term at most
// a ninth of the one before.
Whole atanhOf(const Whole& z) {
  const Whole square = (z * z) >> fractionBits;
  Whole sum = 0;
  Whole power = z;
  for (unsigned k = 1; power != 0; k += 2) {
    sum += power / k;
    power = (power * square) >> fractionBits;
  }
  return sum;
}

// ln of a fixed-point value above 0: with value = m 2^k, m in [1, 2),
// ln m = 2 atanh((m - 1) / (m + 1)), and ln 2 = 2 atanh(1/3).
Whole lnOf(const Whole& value) {
  static const Whole ln2 = 2 * atanhOf(one / 3);
  const auto k = static_cast<int>(msb(value)) - static_cast<int>(fractionBits);
  const Whole m = k >= 0 ? Whole(value >> k) : Whole(value << -k);
  return k * ln2 + 2 * atanhOf(Whole(((m - one) << fractionBits) / (m + one)));
}

// e^t for 0 <= t < 3, by its series.
Whole expOf(const Whole& t) {
  Whole sum = one;
  Whole term = one;
  for (unsigned i = 1; term != 0; ++i) {
    term = (term * t) / (i * one);
    sum += term;
  }
  return sum;
}
}  // namespace

// Q(5, y) = e^-y (1 + y + y^2/2! + y^3/3! + y^4/4!), y half the statistic,
// through its decimal logarithm -(y - ln sum) / ln 10.
std::string upperTailText(const Whole& numerator, const Whole& denominator) {
  static const Whole ln10 = lnOf(10 * one);
  const Whole y = (numerator << fractionBits) / (2 * denominator);
  Whole sum = one;
  Whole term = one;
  for (unsigned i = 1; i < 5; ++i) {
    term = (term * y) / (i * one);
    sum += term;
  }
  // log10 of the tail is -depth, depth >= 0; its floor -power, and the
  // mantissa 10^(power - depth), in [1, 10).
  const Whole depth = ((y - lnOf(sum)) << fractionBits) / ln10;
  Whole power = depth >> fractionBits;
  Whole fraction = depth - (power << fractionBits);
  if (fraction != 0) {
    ++power;
    fraction = one - fraction;
  }
  // The mantissa's 17 digits, 10^16 to 10^17, rounded.
  Whole digits = (expOf(Whole((fraction * ln10) >> fractionBits)) * Whole("10000000000000000") + one / 2) >>
                 fractionBits;
  if (digits == Whole("100000000000000000")) {
    digits /= 10;
    --power;
  }
  std::string text = digits.str();
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (text.size() > 1) text.insert(1, ".");
  return text + (power == 0 ? "e0" : "e-" + power.str());
}
