#pragma once
#include <cstdint>
#include <vector>

// An unsigned integer of any size, just enough for exact rational rounding.
class BigUnsigned {
 public:
  BigUnsigned() = default;
  explicit BigUnsigned(uint64_t value);

  [[nodiscard]] bool isZero() const { return words_.empty(); }
  [[nodiscard]] int64_t bitLength() const;
  [[nodiscard]] bool bit(int64_t index) const;
  // Only for values below 2^64.
  [[nodiscard]] uint64_t low64() const;

  [[nodiscard]] BigUnsigned shiftedLeft(int64_t bits) const;
  [[nodiscard]] BigUnsigned shiftedRight(int64_t bits) const;
  // The value with bit 0 set (after a shift left, appends a one bit).
  [[nodiscard]] BigUnsigned withLowBit() const;
  friend BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b);
  // a - b for a >= b.
  friend BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b);
  friend int compare(const BigUnsigned& a, const BigUnsigned& b);

 private:
  void trim();
  std::vector<uint32_t> words_;  // little-endian, no zero word at the top
};

// n = quotient * d + remainder, 0 <= remainder < d; d must not be zero.
void divide(const BigUnsigned& n, const BigUnsigned& d, BigUnsigned& quotient, BigUnsigned& remainder);
