#pragma once
#include <string>

// The shortest decimal that reads back to the same double, written as
// std::to_chars writes it with no format given: plain or with an exponent,
// whichever is shorter, plain on a tie (a whole number then with all its
// exact digits). Built on printf and strtod so that
// the web page, whose C++ library has no such to_chars, writes the same
// characters as the native programs.
std::string shortestDouble(double value);
