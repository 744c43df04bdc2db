#pragma once
#include "runtime/Ext80.h"

// 10 to the n, correctly rounded (nearest-even) to the working format, for
// 0 <= n <= 4932; above that the result is infinity.
Ext80 powerOfTen(int n);
