#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/Ext80.h"

// The arithmetic every computation runs on, chosen once at start-up.
extern const ExtendedArithmetic* arithmetic;
void useCoprocessor(bool present);
[[nodiscard]] bool usingCoprocessor();
// True while the co-processor runs the hot path without per-operation set-up.
extern bool fastCoprocessor;

// The number of the first arithmetic fault of the statement under way, 0 for
// none. Written by whichever thread notes a fault first.
extern std::atomic<uint16_t> pendingError;
void noteFault(uint16_t errorNumber);

// A value in the 80-bit working format. Every operation on it rounds to
// nearest-even in that format; faults are noted, never thrown.
struct Working {
  Ext80 bits;
  Working() = default;
  explicit Working(Ext80 value) : bits(value) {}
  Working(int value);     // NOLINT(google-explicit-constructor): constants widen exactly
  Working(double value);  // NOLINT(google-explicit-constructor)
  [[nodiscard]] long double approximate() const;
};

// A variable of the study: IEEE 754 binary32. Loading it widens exactly;
// storing rounds once to nearest-even and an out-of-range store is error 6.
struct Real {
  float value = 0.0F;
  Real() = default;
  Real(float v) : value(v) {}  // NOLINT(google-explicit-constructor)
  Real& operator=(const Working& w);
  Real& operator=(float v) {
    value = v;
    return *this;
  }
  operator Working() const;  // NOLINT(google-explicit-constructor)
  [[nodiscard]] uint32_t bits() const;
};

Working operator+(const Working& a, const Working& b);
Working operator-(const Working& a, const Working& b);
Working operator*(const Working& a, const Working& b);
Working operator/(const Working& a, const Working& b);

// Rounds to binary32 as a store into a Real does, noting the faults.
float roundToReal(const Working& w);
Working fromRealBits(uint32_t bits);

Ordering compareReals(const Working& a, const Working& b);
bool operator<(const Working& a, const Working& b);
bool operator>(const Working& a, const Working& b);
bool operator<=(const Working& a, const Working& b);
bool operator>=(const Working& a, const Working& b);
bool operator==(const Working& a, const Working& b);

// The standing settings are implicit in every call (nearest-even, 64 bits,
// faults masked); re-establishing them only drops what is in progress.
void establishArithmeticSettings();
