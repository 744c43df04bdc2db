#pragma once
#include <atomic>
#include <cstdint>
#include <source_location>

#include "pc/VirtualPc.h"

// A place in the study's code, named in the error report. The study's calls
// pick it up from their call site; layers below pass it on unchanged.
struct Site {
  uint16_t position = 0;
  Site(std::source_location where = std::source_location::current());  // NOLINT
  explicit Site(uint16_t at) : position(at) {}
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
void statementEnd(Site where = {});
[[noreturn]] void raiseError(uint16_t errorNumber);
[[noreturn]] void endProgram(EndReason reason = EndReason::orderly);
bool keyboardHandler(uint8_t scan, ShiftState shift);

// The break flag and the front end's close request, as printing and key
// reads honour them before doing their own work.
void honourBreak();

// The one-line report, e.g. "Error 6  at pgm-ctr: 104 ".
[[noreturn]] void errorReport(uint16_t errorNumber, uint16_t position);

// Memory the program's code, data and stack take.
constexpr uint32_t programSizeKiB = 48;
