#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/Display.h"
#include "pc/Dos.h"
#include "pc/Host.h"
#include "pc/Keyboard.h"
#include "pc/Speaker.h"
#include "pc/TickClock.h"

// The whole machine the program runs on: every platform effect goes through
// here, so the program itself is exact and testable. It reaches its front
// end only through the host it is made with, whose handlers must outlive it.
struct VirtualPc {
  explicit VirtualPc(const Host& machineHost) : host(machineHost) {}
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;

  const Host host;
  // FFh after Ctrl+Break, set from the keyboard's thread; cleared by whoever
  // acts on it.
  std::atomic<uint8_t> breakFlag{0};
  Display display{host};
  Keyboard keyboard{host, breakFlag};
  TickClock clock;
  Speaker speaker;
  Dos dos{host};
  // Set by a front end when its window is closed.
  std::atomic<bool> closeRequested{false};

  void requestClose() {
    closeRequested.store(true);
    keyboard.wake();
  }
};

// Parses "cga", "ega", "vga" or "mda".
std::optional<AdapterKind> parseAdapterKind(const std::string& text);
