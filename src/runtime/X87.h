#pragma once
#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && defined(__GNUC__)
// The host has the x87 unit and long double is its own 80-bit format, so
// the unit can do the arithmetic, and the hot path can leave values in its
// registers from one operation to the next.
#define DICESTUDY_FAST_X87 1
#endif
