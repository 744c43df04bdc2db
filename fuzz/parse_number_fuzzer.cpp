// parseNumber against the exact reference, on both arithmetics.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzText.h"
#include "ParseReference.h"
#include "input/ParseNumber.h"
#include "runtime/Working.h"

namespace {
// Checks parseNumber() against the reference in expectedParse(). At start-up the reference itself
// is tried on a table of known texts, and a mismatch aborts before any input is run. Each input of
// up to 255 bytes is then taken as one line, and check() parses it on the software arithmetic and,
// where there is one, on the co-processor. The working value, the binary32 pattern and the
// overflow flag must all agree. The arithmetic is chosen outside the call, so useCoprocessor() has
// to come before parseNumber().
void check(bool coprocessor, std::string_view text, const ParseExpectation& want) {
  useCoprocessor(coprocessor);
  Working got = parseNumber(text);
  unsigned flags = 0;
  uint32_t bits = currentArithmetic->toBinary32(got.bits(), Rounding::nearest, flags);
  bool overflow = (flags & overflowFault) != 0;
  if (got.bits().significand == want.significand && got.bits().signExponent == want.signExponent &&
      bits == want.realBits && overflow == want.overflow)
    return;
  std::fprintf(stderr,
               "parseNumber(\"%s\") on the %s arithmetic:\n"
               "  got      working %04X:%016llX  binary32 %08X%s\n"
               "  expected working %04X:%016llX  binary32 %08X%s\n",
               escaped(text).c_str(), coprocessor ? "co-processor" : "software", got.bits().signExponent,
               static_cast<unsigned long long>(got.bits().significand), bits, overflow ? " overflow" : "",
               want.signExponent, static_cast<unsigned long long>(want.significand), want.realBits,
               want.overflow ? " overflow" : "");
  std::abort();
}
}  // namespace

// The reference itself must know the plain cases, or agreeing with it means
// nothing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The working value is not listed, so the table vouches only for the reference's binary32
  // pattern and overflow flag.
  struct Known {
    const char* text;
    uint32_t bits;
    bool overflow;
  };
  // Texts after & are read as signed 16-bit integers: &HFFFF is -1, &H8000 is -32768, and &H10000
  // does not fit and gives 0. Size has two limits: 1E39 overflows to infinity, while 1E307 gives a
  // plain 0 without overflow.
  static const Known known[] = {
      {"   7", 0x40E00000, false},
      {"+7", 0x40E00000, false},
      {".5", 0x3F000000, false},
      {"5.", 0x40A00000, false},
      {"12abc", 0x41400000, false},
      {"1 000", 0x3F800000, false},
      {"1.2.3", 0x3F99999A, false},
      {"2.5E1", 0x41C80000, false},
      {"1d2", 0x42C80000, false},
      {"1E", 0, false},
      {"1E+", 0, false},
      {"-", 0, false},
      {"&H1F", 0x41F80000, false},
      {"&17", 0x41700000, false},
      {"&B101", 0x40A00000, false},
      {"&HFFFF", 0xBF800000, false},
      {"&H8000", 0xC7000000, false},
      {"&H10000", 0, false},
      {"&8", 0, false},
      {"-&H10", 0, false},
      {"1234567890123456789", 0, false},
      {"3.4028235E38", 0x7F7FFFFF, false},
      {"1E39", 0x7F800000, true},
      {"1E307", 0, false},
      {"1E-400", 0, false},
      {"1E-40", 0x000116C2, false},
      {"-1E-50", 0x80000000, false},
      {"16777217", 0x4B800000, false},
      // Rounded to 64 bits it lands on a binary32 midpoint, which then goes to
      // even; rounded once it would be 30000007.
      {"465661648130222261E-27", 0x30000006, false},
  };
  for (const Known& k : known) {
    ParseExpectation want = expectedParse(k.text);
    if (want.realBits != k.bits || want.overflow != k.overflow) {
      std::fprintf(stderr, "the reference reads \"%s\" as %08X, not %08X\n", k.text, want.realBits, k.bits);
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A typed line holds at most 255 characters.
  if (size > 255) return 0;
  // The bytes have no terminating null and may hold nulls among them, so the length has to travel
  // with the pointer.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseExpectation want = expectedParse(text);
  check(false, text, want);
  if (coprocessorArithmetic != nullptr) check(true, text, want);
  return 0;
}
