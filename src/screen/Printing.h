#pragma once
#include "runtime/Lifecycle.h"
#include "runtime/Text.h"
#include "runtime/Working.h"

void printText(const Text& text, Site where = {});
void printNumber(const Working& value, Site where = {});
