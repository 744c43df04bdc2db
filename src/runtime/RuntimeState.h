#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/Ext80.h"
#include "runtime/Text.h"

struct VirtualPc;

// What the runtime changes while the program runs. Each layer keeps its own
// record like this one (screen/ScreenState.h, input/InputState.h,
// study/StudyState.h); startUp gives each its start values before a run.
struct RuntimeState {
  // The machine of the run under way; null outside a run.
  VirtualPc* machine = nullptr;
  // The arithmetic every computation runs on, and whether the co-processor
  // runs the hot path under the standing settings.
  const ExtendedArithmetic* arithmetic =
      coprocessorArithmetic != nullptr ? coprocessorArithmetic : &softwareArithmetic;
  bool fastCoprocessor = false;
  // The position of the study operation now under way.
  uint16_t currentPosition = 0;
  // The number of the first arithmetic fault of the statement under way, 0
  // for none. Written by whichever thread notes a fault first.
  std::atomic<uint16_t> pendingError{0};
  // The generator's whole state.
  uint32_t randomSeed = 0xFFFFFFFFu;
  // The texts the program makes, the study's variables' among them.
  TextStorage textStorage;
};

// One record at a fixed address, not one passed by pointer: the hot loops
// reach every field without a load of where the record is.
extern RuntimeState runtimeState;

// The parts by the names the layers use; each is a fixed address.
inline constexpr const ExtendedArithmetic*& currentArithmetic = runtimeState.arithmetic;
inline constexpr bool& fastCoprocessor = runtimeState.fastCoprocessor;
inline constexpr uint16_t& currentPosition = runtimeState.currentPosition;
inline constexpr std::atomic<uint16_t>& pendingError = runtimeState.pendingError;
inline constexpr uint32_t& randomSeed = runtimeState.randomSeed;
inline constexpr TextStorage& textStorage = runtimeState.textStorage;

// Every field to its start value, as before a run. The texts held by the
// layers above must have been let go first.
void resetRuntimeState();
