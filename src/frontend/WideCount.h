#pragma once
#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>

#include "study/Count.h"

// A count as a whole number of any size, for the products and sums of
// counts that pass 128 bits.
inline boost::multiprecision::cpp_int wideOf(Count value) {
  const boost::multiprecision::cpp_int high = static_cast<uint64_t>(value >> 64);
  return (high << 64) + static_cast<uint64_t>(value);
}
