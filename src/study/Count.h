#pragma once
#include <string>

// A count of throws, exact for every count the study takes: a Real holds at
// most 3.4028235E38, which is below 2^128.
using Count = unsigned __int128;

// The count in decimal digits, every one of them.
inline std::string decimalText(Count value) {
  char reversed[40];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  std::string text;
  while (n > 0) text += reversed[--n];
  return text;
}
