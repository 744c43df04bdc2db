#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/Ext80.h"
#include "runtime/X87.h"

// The value types of the arithmetic, apart from their operations (in
// Working.h) so that the layers' records can hold them.

// A value in the 80-bit working format. Every operation on it rounds to
// nearest-even in that format; faults are noted, never thrown.
struct Working {
#ifdef DICESTUDY_FAST_X87
  // The ten bytes as the co-processor holds them; a lone long double is
  // passed and returned in the unit's own registers.
  long double native;
  Working() : native(0) {}
  explicit Working(Ext80 value) : native(0) {
    std::memcpy(&native, &value.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&native) + 8, &value.signExponent, 2);
  }
  [[nodiscard]] Ext80 bits() const {
    Ext80 value;
    std::memcpy(&value.significand, &native, 8);
    std::memcpy(&value.signExponent, reinterpret_cast<const char*>(&native) + 8, 2);
    return value;
  }
#else
  Ext80 value_;
  Working() = default;
  explicit Working(Ext80 value) : value_(value) {}
  [[nodiscard]] Ext80 bits() const { return value_; }
#endif
  // Constants widen exactly; defined in Working.h, which sees the
  // arithmetic's choice.
  inline Working(int value);     // NOLINT(google-explicit-constructor)
  inline Working(double value);  // NOLINT(google-explicit-constructor)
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
