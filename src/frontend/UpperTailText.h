#pragma once
#include <string>

#include "frontend/WideCount.h"

// The upper tail of chi-square with 10 degrees of freedom at the statistic
// numerator / denominator (numerator at least 0, denominator above 0), to
// 17 significant digits with its decimal exponent, whatever its size:
// "4.7645148523982704e-8549679298264670826623".
std::string upperTailText(const Whole& numerator, const Whole& denominator);
