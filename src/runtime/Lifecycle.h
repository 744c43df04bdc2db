#pragma once
#include <atomic>
#include <cstdint>

#include "pc/VirtualPc.h"
#include "runtime/Working.h"

// A place in the study's code, named in the error report. The study's calls
// pick it up from their call site; layers below pass it on unchanged.
struct Site {
  uint16_t position = 0;
  // Worked out while compiling, so naming a place costs nothing at run time.
  consteval Site(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())  // NOLINT
      : position(static_cast<uint16_t>(fileBase(file) + line)) {}
  constexpr explicit Site(uint16_t at) : position(at) {}

  // Each study file numbers its lines from its own base, so a position names
  // one place of the study's code and stays the same from run to run.
  static constexpr uint16_t fileBase(const char* file) {
    const char* name = file;
    for (const char* c = file; *c != '\0'; ++c)
      if (*c == '/') name = c + 1;
    constexpr struct {
      const char* name;
      uint16_t base;
    } bases[] = {
        {"Driver.cpp", 1000}, {"ThrowCount.cpp", 2000}, {"Chart.cpp", 3000}, {"Simulation.cpp", 4000}};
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

// The position of the study operation now under way.
extern uint16_t currentPosition;
inline void enterSite(const Site& site) { currentPosition = site.position; }

// Set by keyboardHandler on Ctrl+Break, from the keyboard's thread.
extern std::atomic<uint8_t> breakFlag;

// What startUp runs once its checks pass, and how the program's state is
// cleared by initProgramState.
struct Program {
  void (*run)() = nullptr;
  void (*clearState)() = nullptr;
};

// The whole program on the given machine; returns the exit status.
int startUp(VirtualPc& pc, const Program& program);

void initProgramState();
void resetProgram();
// Reports the first arithmetic fault of the statement just ended, if any.
inline void statementEnd(Site where = {});
[[noreturn]] void raiseError(uint16_t errorNumber);
[[noreturn]] void endProgram(EndReason reason = EndReason::orderly);
bool keyboardHandler(uint8_t scan, ShiftState shift);

// The break flag and the front end's close request, as printing and key
// reads honour them before doing their own work.
void honourBreak();

// The one-line report, e.g. "Error 6  at pgm-ctr: 104 ".
[[noreturn]] void errorReport(uint16_t errorNumber, uint16_t position);

inline void statementEnd(Site where) {
  uint16_t pending = pendingError.load();
  if (__builtin_expect(pending != 0, 0)) errorReport(pending, where.position);
}

// Memory the program's code, data and stack take.
constexpr uint32_t programSizeKiB = 48;
