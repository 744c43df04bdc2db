#pragma once
#include <cfloat>
#include <cstdint>

#include "runtime/Ext80.h"

// Whether the host has the x87 unit, in one place: on x86 with long double
// as the unit's own 80-bit format, the unit can do the working arithmetic,
// and the hot path can leave values in its registers from one operation to
// the next.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && defined(__GNUC__)
#define DICESTUDY_FAST_X87 1
#endif

// The unit's control word, field by field.
struct X87ControlWord {
  // Bits 0-5: one mask per fault, in the bits of FaultFlag; set masks it.
  static constexpr uint16_t faultMasks = 0x003F;
  // Bit 6 does nothing; it reads as 1, and FNINIT sets it.
  static constexpr uint16_t reservedOne = 0x0040;
  // Bits 8-9: precision control; both set is the full 64-bit significand.
  static constexpr uint16_t precision64 = 0x0300;
  // Bits 10-11: rounding control, in the order of Rounding.
  static constexpr unsigned roundingShift = 10;
  static constexpr uint16_t roundingField = 0x0C00;

  // Every fault masked, 64 bits, rounding r: the word of one operation.
  static constexpr uint16_t masked(Rounding r) {
    return static_cast<uint16_t>(faultMasks | precision64 | (static_cast<unsigned>(r) << roundingShift));
  }
  // The standing settings, as FNINIT leaves them: masked, 64 bits, nearest.
  static constexpr uint16_t standing = faultMasks | reservedOne | precision64;
};
static_assert((X87ControlWord::faultMasks & X87ControlWord::reservedOne) == 0 &&
                  ((X87ControlWord::faultMasks | X87ControlWord::reservedOne) &
                   X87ControlWord::precision64) == 0 &&
                  (X87ControlWord::precision64 & X87ControlWord::roundingField) == 0,
              "the control word's fields overlap");
static_assert(X87ControlWord::standing == 0x037F &&
                  X87ControlWord::standing ==
                      (X87ControlWord::masked(Rounding::nearest) | X87ControlWord::reservedOne),
              "FNINIT's control word: every fault masked, 64 bits, nearest");
static_assert(X87ControlWord::masked(Rounding::nearest) == 0x033F &&
                  X87ControlWord::masked(Rounding::towardZero) == 0x0F3F,
              "the rounding field is bits 10 and 11");

// The unit's status word, field by field.
struct X87StatusWord {
  // Bits 0-5: the faults raised since they were last cleared (FaultFlag).
  static constexpr uint16_t faults = 0x003F;
  // The faults that stop the program: with them masked, each leaves a
  // result that is not finite.
  static constexpr uint16_t stoppingFaults = invalidFault | divideByZeroFault | overflowFault;
  // Condition codes C0, C2 and C3 (bits 8, 10, 14), as a comparison sets them.
  static constexpr uint16_t c0 = 0x0100;
  static constexpr uint16_t c2 = 0x0400;
  static constexpr uint16_t c3 = 0x4000;
  static constexpr uint16_t conditionCodes = c0 | c2 | c3;
};
static_assert(X87StatusWord::faults == (invalidFault | denormalFault | divideByZeroFault | overflowFault |
                                        underflowFault | inexactFault),
              "the status word's fault bits are FaultFlag's");
static_assert(X87StatusWord::stoppingFaults == 0x0D && X87StatusWord::conditionCodes == 0x4500,
              "the status word's fields");
