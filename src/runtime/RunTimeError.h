#pragma once
#include <cstdint>

#include "pc/VirtualPc.h"
#include "runtime/RuntimeState.h"

// A place in the study's code, named in the error report. Every statement of
// the study that can fault names its own fixed place (study/Positions.h);
// layers below pass it on unchanged.
struct Site {
  uint16_t position = 0;
  constexpr explicit Site(uint16_t at) : position(at) {}
#if defined(DICESTUDY_STUDY_CODE) && !defined(__clang__)
  // The study's own code (its library is built with DICESTUDY_STUDY_CODE):
  // a call that leaves its place out does not compile, as GCC evaluates the
  // lower layers' default of no place where it is used. So no statement of
  // the study can report a position that moves with the lines around it.
  // (Clang 14 evaluates it where it is declared, so there the check is off;
  // the GCC builds keep it.)
  struct NoPlace {
    bool allowed;
  };
  consteval Site(NoPlace none = {false}) {  // NOLINT(google-explicit-constructor)
    if (!none.allowed) aStudyStatementNamesItsPlace();
  }

 private:
  // Not constexpr: reaching it while compiling is the error.
  static void aStudyStatementNamesItsPlace() {}
#else
  // No place: for calls from outside the study.
  constexpr Site() = default;
#endif
};

// The study operation now under way is at this site.
inline void enterSite(const Site& site) { currentPosition = site.position; }

// Keeps errorNumber as the pending fault unless one is pending already.
void noteFault(uint16_t errorNumber);

// What unwinds a run from wherever it is to startUp, which catches only
// this base: a run-time error or an end the user asked for. Nothing below
// the lifecycle calls upward for them; the end itself then runs in order.
struct RunExit {
  EndReason reason = EndReason::orderly;

 protected:
  explicit RunExit(EndReason why) : reason(why) {}
};
struct RunTimeError : RunExit {
  uint16_t errorNumber = 0;
  uint16_t position = 0;
  RunTimeError(uint16_t error, uint16_t at)
      : RunExit(EndReason::runTimeError), errorNumber(error), position(at) {}
};
struct ProgramEnd : RunExit {
  explicit ProgramEnd(EndReason why) : RunExit(why) {}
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
