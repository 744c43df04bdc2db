#pragma once
#include <cstddef>
#include <string_view>

#include "runtime/RunTimeError.h"
#include "runtime/Text.h"
#include "runtime/Working.h"

// The writer under all printing: control codes act, other bytes are
// written, the line wraps and the text window scrolls.
void putCharacters(std::string_view bytes);
// Whether an item of `length` characters printed from `column` fits in the
// line's `columns`; one that does not starts a new line first.
constexpr bool itemFits(int column, size_t length, int columns) {
  return static_cast<size_t>(column - 1) + length <= static_cast<size_t>(columns);
}
void newLine();
void endLine();

void printText(const Text& text, Site where = {});
void printNumber(const Working& value, Site where = {});
