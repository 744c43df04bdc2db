#pragma once
#include <array>
#include <cstddef>

// The typed line: at most 255 printable characters.
struct LineBuffer {
  static constexpr size_t capacity = 255;
  std::array<char, capacity> characters{};
  size_t length = 0;
};

// Where a character of the typed line stands on the screen.
struct EchoPosition {
  int row;
  int column;
};

// What the input layer changes while the program runs.
struct InputState {
  LineBuffer lineBuffer;
  std::array<EchoPosition, LineBuffer::capacity> echoedAt{};
};

// One record at a fixed address, as every layer keeps its state.
extern InputState inputState;

inline constexpr LineBuffer& lineBuffer = inputState.lineBuffer;
inline constexpr std::array<EchoPosition, LineBuffer::capacity>& echoedAt = inputState.echoedAt;

// Every field to its start value, as before a run.
void resetInputState();
