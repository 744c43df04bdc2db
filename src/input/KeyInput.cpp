#include "input/KeyInput.h"

#include <chrono>

#include "runtime/Machine.h"

Key readKey() {
  Keyboard& keyboard = machine().keyboard;
  for (;;) {
    honourBreak();
    if (keyboard.hasKey()) return keyboard.takeKey();
    machine().display.offerFrame();
    keyboard.waitForKey(true, std::chrono::milliseconds(50));
  }
}

Text pollKey(Site where) {
  enterSite(where);
  VirtualPc& pc = machine();
  if (!pc.keyboard.hasKey()) {
    // Nothing waiting: a short sleep that any key or close ends at once,
    // so the again prompt does not burn a core.
    pc.display.offerFrame();
    pc.keyboard.waitForKey(false, std::chrono::milliseconds(4));
    if (pc.closeRequested.load()) {
      pc.keyboard.discardAll();
      stopProgram(EndReason::closed);
    }
    if (!pc.keyboard.hasKey()) return {};
  }
  Key key = readKey();
  char bytes[2] = {static_cast<char>(key.character), static_cast<char>(key.scan)};
  if (key.character != 0) return Text::make({bytes, 1});
  return Text::make({bytes, 2});
}
