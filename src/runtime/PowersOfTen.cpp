#include "runtime/PowersOfTen.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace {
constexpr int largest = 4932;

// 10^n as a little-endian multi-word integer, rounded to 64 bits.
Ext80 roundBig(const std::vector<uint32_t>& words) {
  size_t top = words.size() - 1;
  // Relies on the top word being non-zero, which holds because table() appends a word only for a
  // non-zero carry.
  int topBits = 32 - std::countl_zero(words[top]);
  int64_t bitLength = static_cast<int64_t>(top) * 32 + topBits;
  auto bit = [&](int64_t index) -> unsigned {
    if (index < 0) return 0;
    return (words[static_cast<size_t>(index / 32)] >> (index % 32)) & 1u;
  };
  uint64_t significand = 0;
  // Short values are filled with zeros on the right: 10 is 1010 in binary, giving
  // A000000000000000h and exponent 3, stored as 4002h.
  for (int64_t i = bitLength - 1; i >= bitLength - 64; --i) significand = significand << 1 | bit(i);
  int64_t exponent = bitLength - 1;
  if (bitLength > 64) {
    int64_t roundIndex = bitLength - 65;
    bool half = bit(roundIndex) != 0;
    // Any bit below the rounding bit: whole words first, then the rest of
    // the rounding bit's own word.
    bool sticky = false;
    size_t roundWord = static_cast<size_t>(roundIndex / 32);
    for (size_t w = 0; w < roundWord && !sticky; ++w) sticky = words[w] != 0;
    uint32_t below = (roundIndex % 32) == 0 ? 0 : (words[roundWord] & ((1u << (roundIndex % 32)) - 1));
    sticky = sticky || below != 0;
    // A half with nothing below it is a tie and rounds up only from an odd significand.
    if (half && (sticky || (significand & 1))) {
      // All ones wrap to zero, meaning the next power of two.
      if (++significand == 0) {
        significand = 1ULL << 63;
        ++exponent;
      }
    }
  }
  return {significand, static_cast<uint16_t>(exponent + 16383)};
}

// The powers 0 to `last`, each once, from 10^n as a whole number.
std::vector<Ext80> powersUpTo(int last) {
  std::vector<Ext80> powers;
  std::vector<uint32_t> big{1};
  for (int n = 0; n <= last; ++n) {
    if (n > 0) {
      uint64_t carry = 0;
      for (auto& word : big) {
        uint64_t product = static_cast<uint64_t>(word) * 10 + carry;
        word = static_cast<uint32_t>(product);
        carry = product >> 32;
      }
      if (carry != 0) big.push_back(static_cast<uint32_t>(carry));
    }
    powers.push_back(roundBig(big));
  }
  return powers;
}

// Each table on first use; afterwards reads need no lock. The small powers,
// which every number a study prints or reads needs, come apart from the
// rest, whose many-word products take milliseconds to make.
constexpr int smallLargest = 96;
const std::vector<Ext80>& smallTable() {
  static const std::vector<Ext80> values = powersUpTo(smallLargest);
  return values;
}
const std::vector<Ext80>& table() {
  static const std::vector<Ext80> values = powersUpTo(largest);
  return values;
}
}  // namespace

Ext80 powerOfTen(int n) {
  if (n > largest) return {0x8000000000000000ULL, 0x7FFF};
  if (n <= smallLargest) return smallTable()[static_cast<size_t>(n)];
  return table()[static_cast<size_t>(n)];
}
