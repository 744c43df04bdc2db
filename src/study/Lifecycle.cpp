#include "study/Lifecycle.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "input/InputState.h"
#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/RuntimeState.h"
#include "runtime/Working.h"
#include "screen/GraphicsScreen.h"
#include "screen/NumberText.h"
#include "screen/Printing.h"
#include "screen/ScreenState.h"
#include "screen/TextScreen.h"
#include "study/StudyState.h"

namespace {
bool beginsWithAny(const std::optional<std::string>& value, const char* letters) {
  if (!value || value->empty()) return false;
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>((*value)[0])));
  return std::strchr(letters, first) != nullptr;
}

// A check before the study failed: the message, then the end.
int refuseToStart(const char* message) {
  // Straight into the text cells, over whatever is there; the cursor stays.
  auto& memory = machine().display.picture.memory;
  for (size_t i = 0; message[i] != '\0'; ++i) {
    memory[2 * i] = static_cast<uint8_t>(message[i]);
    memory[2 * i + 1] = 0x1F;
  }
  machine().display.publish();
  // Standard error too, as the error report does, so a script sees why.
  machine().dos.writeStandardError(message);
  machine().host.programEnding(EndReason::startUpCheck);
  machine().keyboard.catchBreak(false);
  return Dos::exitStatus;
}

// The one-line report, e.g. "Error 6  at pgm-ctr: 104 ".
void reportError(uint16_t errorNumber, uint16_t position) {
  establishArithmeticSettings();
  uint16_t pending = pendingError.exchange(0);
  uint16_t reported = pending != 0 ? pending : errorNumber;
  if (textScreen.graphicsMode)
    graphicsScreen.textColour = 3;
  else
    textScreen.attribute = 0x07;
  endLine();
  std::string line = "Error";
  line += formatNumber(Working(static_cast<int>(reported))).view();
  line += " at pgm-ctr:";
  line += formatNumber(Working(static_cast<int>(position))).view();
  putCharacters(line);
  machine().dos.writeStandardError(line);
}

// The orderly end, however the run ended: the last sound and picture, the
// end told to the host, the screen given back.
void endProgram(EndReason reason) {
  VirtualPc& pc = machine();
  pc.speaker.finish();
  pc.display.publish();
  pc.host.programEnding(reason);
  restoreScreen();
  pc.display.publish();
  pc.keyboard.catchBreak(false);
}
}  // namespace

int startUp(VirtualPc& pc, const Program& program) {
  // Every layer's record to its start values, from the top down: the
  // study's texts go back to the runtime's storage before it starts again.
  resetStudyState();
  resetInputState();
  resetScreenState();
  resetRuntimeState();
  throwLoopSettings = program.throwLoop;
  throwLoopSettings.fastThrowsMade = 0;
  attachMachine(&pc);
  // However the run ends, the state lets go of the machine.
  struct Detach {
    Detach() = default;
    Detach(const Detach&) = delete;
    Detach& operator=(const Detach&) = delete;
    ~Detach() { attachMachine(nullptr); }
  } detach;
  Dos& dos = pc.dos;
  auto coprocessorVariable = dos.variable("87");
  auto snowVariable = dos.variable("CGASNOWCHK");

  bool coprocessor = coprocessorArithmetic != nullptr;
  if (beginsWithAny(coprocessorVariable, "TY"))
    coprocessor = true;
  else if (beginsWithAny(coprocessorVariable, "F"))
    coprocessor = false;

  pc.keyboard.catchBreak(true);
  useCoprocessor(coprocessor);
  establishArithmeticSettings();

  if (dos.majorVersion < 2) return refuseToStart("Requires DOS #2.XX/3.XX");
  if (dos.freeMemoryKiB < programSizeKiB) return refuseToStart("Program too big to fit in memory");

  bool retrace = pc.display.picture.adapter == AdapterKind::cga;
  if (beginsWithAny(snowVariable, "TY"))
    retrace = true;
  else if (beginsWithAny(snowVariable, "F"))
    retrace = false;
  initScreen(retrace);

  pc.speaker.switchOff();
  // The handlers only note what ended the run; the report and the end run
  // after them, in order, and return.
  std::optional<RunTimeError> error;
  EndReason reason = EndReason::orderly;
  try {
    if (program.run) program.run();
  } catch (const RunTimeError& thrown) {
    error = thrown;
    reason = thrown.reason;
  } catch (const RunExit& thrown) {
    reason = thrown.reason;
  }
  if (error) reportError(error->errorNumber, error->position);
  endProgram(reason);
  return Dos::exitStatus;
}

void resetStudy() {
  studyVars = StudyVariables{};
  ++studyState.studiesBegun;
  pendingError.store(0);
  randomSeed = 0xFFFFFFFFu;
  graphicsScreen.windowActive = false;
  machine().breakFlag.store(0);
  establishArithmeticSettings();
}
