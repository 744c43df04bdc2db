#pragma once
#include <cstdint>

#include "runtime/Ext80.h"
#include "runtime/RunTimeError.h"

// The kinds of operation whose faults become different run-time errors.
enum class FaultingOperation {
  arithmetic,         // +, - and *
  division,           // /
  store,              // a working value rounded into a Real
  load,               // a Real widened to a working value
  compare,            // an ordered comparison
  roundToIntegral,    // floor
  integerConversion,  // a working value to a 16-bit integer
};

// The one mapping from the faults of an operation (FaultFlag bits) to the
// run-time error they are, 0 for none: an invalid operation is error 5, a
// value too large error 6, a division by zero or an invalid division 11.
constexpr uint16_t errorNumberFor(FaultingOperation operation, unsigned faults) {
  const bool invalid = (faults & invalidFault) != 0;
  const bool overflow = (faults & overflowFault) != 0;
  switch (operation) {
    case FaultingOperation::arithmetic:
      return invalid ? 5 : (overflow ? 6 : 0);
    case FaultingOperation::division:
      return (faults & (invalidFault | divideByZeroFault)) != 0 ? 11 : (overflow ? 6 : 0);
    case FaultingOperation::store:
      return overflow ? 6 : (invalid ? 5 : 0);
    case FaultingOperation::load:
    case FaultingOperation::compare:
    case FaultingOperation::roundToIntegral:
      return invalid ? 5 : 0;
    case FaultingOperation::integerConversion:
      return invalid ? 6 : 0;
  }
  return 0;
}

// Notes the error the faults are as the pending fault (see noteFault).
inline void noteFaults(FaultingOperation operation, unsigned faults) {
  if (uint16_t error = errorNumberFor(operation, faults); error != 0) noteFault(error);
}
