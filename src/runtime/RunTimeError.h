#pragma once
#include <cstdint>

#include "pc/VirtualPc.h"
#include "runtime/ProgramState.h"

// A place in the study's code, named in the error report. The study's calls
// pick it up from their call site; layers below pass it on unchanged.
struct Site {
  uint16_t position = 0;
  // Worked out while compiling, so naming a place costs nothing at run time.
  consteval Site(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())  // NOLINT
      : position(static_cast<uint16_t>(fileBase(file) + line)) {}
  constexpr explicit Site(uint16_t at) : position(at) {}

  // Each study file numbers its lines from its own base, so a position names
  // one place of the study's code and stays the same from run to run. The
  // bases keep the numbers of the files before their includes changed.
  static constexpr uint16_t fileBase(const char* file) {
    const char* name = file;
    for (const char* c = file; *c != '\0'; ++c)
      if (*c == '/') name = c + 1;
    constexpr struct {
      const char* name;
      uint16_t base;
    } bases[] = {
        {"Driver.cpp", 996}, {"ThrowCount.cpp", 1999}, {"Chart.cpp", 2999}, {"Simulation.cpp", 3999}};
    for (const auto& entry : bases) {
      const char* a = entry.name;
      const char* b = name;
      while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
      }
      if (*a == '\0' && *b == '\0') return entry.base;
    }
    return 0;
  }
};

// The study operation now under way is at this site.
inline void enterSite(const Site& site) { currentPosition = site.position; }

// Keeps errorNumber as the pending fault unless one is pending already.
void noteFault(uint16_t errorNumber);

// The two ways a run ends before its last statement. They are thrown up to
// startUp, which makes the report and the orderly end; nothing below the
// lifecycle calls upward for them.
struct RunTimeError {
  uint16_t errorNumber = 0;
  uint16_t position = 0;
};
struct ProgramEnd {
  EndReason reason = EndReason::orderly;
};

// Error errorNumber at the operation now under way.
[[noreturn]] void raiseError(uint16_t errorNumber);
[[noreturn]] void raiseErrorAt(uint16_t errorNumber, uint16_t position);
// The orderly end, for the break key and a closed window.
[[noreturn]] void stopProgram(EndReason reason);

// Reports the first arithmetic fault of the statement just ended, if any.
inline void statementEnd(Site where = {}) {
  uint16_t pending = pendingError.load();
  if (__builtin_expect(pending != 0, 0)) raiseErrorAt(pending, where.position);
}

// The break flag and the front end's close request, as printing and key
// reads honour them before doing their own work.
void honourBreak();
