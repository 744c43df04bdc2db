// Every finite binary32 value printed and read back is the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RoundTrip.h"
#include "runtime/Working.h"

// Takes the first four input bytes as a binary32 pattern and round-trips it on the software
// arithmetic, then on the co-processor where there is one. A value that comes back different
// aborts with its description; later bytes are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t bits = 0;
  std::memcpy(&bits, data, 4);
  if (!isFinitePattern(bits)) return 0;
  for (bool coprocessor : {false, true}) {
    if (coprocessor && coprocessorArithmetic == nullptr) continue;
    useCoprocessor(coprocessor);
    RoundTrip result = roundTrip(bits);
    if (!result.same) {
      std::fprintf(stderr, "round trip on the %s arithmetic: %s\n", coprocessor ? "co-processor" : "software",
                   describe(bits, result).c_str());
      std::abort();
    }
  }
  return 0;
}
