#include "runtime/PowersOfTen.h"

#include <bit>
#include <mutex>
#include <vector>

namespace {
constexpr int largest = 4932;

// 10^n as a little-endian multi-word integer, rounded to 64 bits.
Ext80 roundBig(const std::vector<uint32_t>& words) {
  size_t top = words.size() - 1;
  int topBits = 32 - std::countl_zero(words[top]);
  int64_t bitLength = static_cast<int64_t>(top) * 32 + topBits;
  auto bit = [&](int64_t index) -> unsigned {
    if (index < 0) return 0;
    return (words[static_cast<size_t>(index / 32)] >> (index % 32)) & 1u;
  };
  uint64_t significand = 0;
  for (int64_t i = bitLength - 1; i >= bitLength - 64; --i) significand = significand << 1 | bit(i);
  int64_t exponent = bitLength - 1;
  if (bitLength > 64) {
    int64_t roundIndex = bitLength - 65;
    bool half = bit(roundIndex) != 0;
    bool sticky = false;
    for (int64_t i = roundIndex - 1; i >= 0 && !sticky; --i) sticky = bit(i) != 0;
    if (half && (sticky || (significand & 1))) {
      if (++significand == 0) {
        significand = 1ULL << 63;
        ++exponent;
      }
    }
  }
  return {significand, static_cast<uint16_t>(exponent + 16383)};
}

struct Table {
  std::mutex mutex;
  std::vector<Ext80> values;
  std::vector<uint32_t> big{1};
};
}  // namespace

Ext80 powerOfTen(int n) {
  if (n > largest) return {0x8000000000000000ULL, 0x7FFF};
  static Table table;
  std::lock_guard lock(table.mutex);
  while (static_cast<int>(table.values.size()) <= n) {
    if (!table.values.empty()) {
      uint64_t carry = 0;
      for (auto& word : table.big) {
        uint64_t product = static_cast<uint64_t>(word) * 10 + carry;
        word = static_cast<uint32_t>(product);
        carry = product >> 32;
      }
      if (carry != 0) table.big.push_back(static_cast<uint32_t>(carry));
    }
    table.values.push_back(roundBig(table.big));
  }
  return table.values[static_cast<size_t>(n)];
}
