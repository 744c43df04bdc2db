#pragma once
#include <cstdint>

#include "pc/VirtualPc.h"
#include "runtime/RunTimeError.h"
#include "study/ProgramBody.h"
#include "study/StudyState.h"

// What startUp runs once its checks pass, and how its throws run.
struct Program {
  ProgramBody run;
  // Which loop runs the throws, and the tests' hooks into it.
  ThrowLoopSettings throwLoop{};
};

// The whole program on the given machine, every layer's record at its start
// values; returns the exit status. A RunExit thrown while it runs (a run-time
// error, Break, a close) ends it here with the report and the orderly end, as
// the program's return does; afterwards the state holds no pointer to the
// machine.
int startUp(VirtualPc& pc, const Program& program);

// What each new study starts without: the study's variables (and so its
// texts), a pending fault or break, the generator's seed, the world window;
// the arithmetic's settings as the program sets them. The run's own reset,
// of every field of every layer, is startUp's.
void resetStudy();

// Memory the program's code, data and stack take.
constexpr uint32_t programSizeKiB = 48;
