/*
 * Exact integer arithmetic on 32-bit words, lowest word first. Zero is the empty vector, and
 * results are trimmed so that the top word is nonzero; compare and bitLength depend on that,
 * because they go by the word count before they look at the bits. divide is put together from the
 * shifts, compare and the subtraction, and finds one quotient bit a round.
 */
#include "BigUnsigned.h"

#include <bit>
#include <stdexcept>

BigUnsigned::BigUnsigned(uint64_t value) {
  while (value != 0) {
    words_.push_back(static_cast<uint32_t>(value));
    value >>= 32;
  }
}

void BigUnsigned::trim() {
  while (!words_.empty() && words_.back() == 0) words_.pop_back();
}

int64_t BigUnsigned::bitLength() const {
  if (words_.empty()) return 0;
  // Words below the top one count in full: 2^32 is stored as {0, 1}, which gives 1 * 32 + (32 -
  // 31) = 33.
  return static_cast<int64_t>(words_.size() - 1) * 32 + (32 - std::countl_zero(words_.back()));
}

bool BigUnsigned::bit(int64_t index) const {
  auto word = static_cast<size_t>(index / 32);
  if (index < 0 || word >= words_.size()) return false;
  return ((words_[word] >> (index % 32)) & 1U) != 0;
}

uint64_t BigUnsigned::low64() const {
  if (bitLength() > 64) throw std::logic_error("BigUnsigned::low64 on a value of more than 64 bits");
  uint64_t value = 0;
  for (size_t i = words_.size(); i-- > 0;) value = value << 32 | words_[i];
  return value;
}

BigUnsigned BigUnsigned::shiftedLeft(int64_t bits) const {
  if (isZero() || bits == 0) return *this;
  BigUnsigned result;
  auto wordShift = static_cast<size_t>(bits / 32);
  auto bitShift = static_cast<unsigned>(bits % 32);
  result.words_.assign(wordShift, 0);
  uint32_t carry = 0;
  for (uint32_t word : words_) {
    // Shifting a 32-bit word by 32 is undefined, so a whole-word shift copies the words and
    // carries nothing. Otherwise the high bits move up: 80000001h shifted by 4 leaves 10h here and
    // carries 8.
    result.words_.push_back(bitShift == 0 ? word : (word << bitShift | carry));
    carry = bitShift == 0 ? 0 : word >> (32 - bitShift);
  }
  result.words_.push_back(carry);
  result.trim();
  return result;
}

BigUnsigned BigUnsigned::shiftedRight(int64_t bits) const {
  BigUnsigned result;
  auto wordShift = static_cast<size_t>(bits / 32);
  auto bitShift = static_cast<unsigned>(bits % 32);
  for (size_t i = wordShift; i < words_.size(); ++i) {
    // Joined with the word above it, each word receives the bits that come down from there. A
    // shift past the top skips the loop and gives zero.
    uint64_t pair = words_[i] | (i + 1 < words_.size() ? static_cast<uint64_t>(words_[i + 1]) << 32 : 0);
    result.words_.push_back(static_cast<uint32_t>(pair >> bitShift));
  }
  result.trim();
  return result;
}

BigUnsigned BigUnsigned::withLowBit() const {
  BigUnsigned result = *this;
  // Zero has no word to hold the bit, so it gets one first.
  if (result.words_.empty()) result.words_.push_back(0);
  result.words_[0] |= 1U;
  return result;
}

BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b) {
  BigUnsigned result;
  if (a.isZero() || b.isZero()) return result;
  result.words_.assign(a.words_.size() + b.words_.size(), 0);
  for (size_t i = 0; i < a.words_.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.words_.size(); ++j) {
      // This cannot overflow: (2^32-1)^2 + 2 * (2^32-1) is exactly 2^64-1.
      uint64_t t = static_cast<uint64_t>(a.words_[i]) * b.words_[j] + result.words_[i + j] + carry;
      result.words_[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    // No earlier row has reached this word, so the carry is stored, not added.
    result.words_[i + b.words_.size()] = static_cast<uint32_t>(carry);
  }
  result.trim();
  return result;
}

BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b) {
  if (compare(a, b) < 0) throw std::logic_error("BigUnsigned subtraction below zero");
  BigUnsigned result = a;
  int64_t borrow = 0;
  for (size_t i = 0; i < result.words_.size(); ++i) {
    // A negative t takes 2^32 from the next word: 0 - 1 gives t = -1, stored as FFFFFFFFh with a
    // borrow of 1.
    int64_t t = static_cast<int64_t>(result.words_[i]) - borrow - (i < b.words_.size() ? b.words_[i] : 0);
    borrow = t < 0 ? 1 : 0;
    result.words_[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  result.trim();
  return result;
}

int compare(const BigUnsigned& a, const BigUnsigned& b) {
  if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size() ? -1 : 1;
  for (size_t i = a.words_.size(); i-- > 0;)
    if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
  return 0;
}

void divide(const BigUnsigned& n, const BigUnsigned& d, BigUnsigned& quotient, BigUnsigned& remainder) {
  if (d.isZero()) throw std::logic_error("BigUnsigned division by zero");
  // The outputs are cleared before the division reads n and d, so neither may be the same object
  // as an input.
  quotient = BigUnsigned();
  remainder = BigUnsigned();
  // Schoolbook, one bit at a time: slow, but plain enough to trust. The top
  // bits of n, one fewer than d has, are below d and start the remainder.
  int64_t first = n.bitLength() - d.bitLength();
  if (first < 0) {
    remainder = n;
    return;
  }
  remainder = n.shiftedRight(first + 1);
  // The remainder is below d before each shift, so one subtraction a round is enough. For 13 / 3,
  // first is 2 and the remainder starts at 1; the rounds leave remainders 0, 0, 1 and quotients 1,
  // 2, 4.
  for (int64_t i = first; i >= 0; --i) {
    remainder = remainder.shiftedLeft(1);
    if (n.bit(i)) remainder = remainder.withLowBit();
    quotient = quotient.shiftedLeft(1);
    if (compare(remainder, d) >= 0) {
      remainder = remainder - d;
      quotient = quotient.withLowBit();
    }
  }
}
