/*
 * Ends a run by throwing one of the RunExit types, and holds an arithmetic fault in pendingError
 * until statementEnd turns it into such a throw.
 */
#include "runtime/RunTimeError.h"

#include "runtime/Machine.h"

void noteFault(uint16_t errorNumber) {
  uint16_t none = 0;
  // The exchange succeeds only while the number is still 0, so a later fault cannot replace the
  // first.
  pendingError.compare_exchange_strong(none, errorNumber);
}

void raiseError(uint16_t errorNumber) { raiseErrorAt(errorNumber, currentPosition); }

void raiseErrorAt(uint16_t errorNumber, uint16_t position) { throw RunTimeError(errorNumber, position); }

void stopProgram(EndReason reason) { throw ProgramEnd(reason); }

void honourBreak() {
  VirtualPc& pc = machine();
  if (pc.breakFlag.load(std::memory_order_relaxed) != 0) {
    pc.breakFlag.store(0);
    pc.keyboard.discardAll();
    stopProgram(EndReason::breakKey);
  }
  if (pc.closeRequested.load(std::memory_order_relaxed)) {
    pc.keyboard.discardAll();
    stopProgram(EndReason::closed);
  }
}
