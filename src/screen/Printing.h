#pragma once
#include <string_view>

#include "runtime/RunTimeError.h"
#include "runtime/Text.h"
#include "runtime/Working.h"

// The writer under all printing: control codes act, other bytes are
// written, the line wraps and the text window scrolls.
void putCharacters(std::string_view bytes);
void newLine();
void endLine();

void printText(const Text& text, Site where = {});
void printNumber(const Working& value, Site where = {});
