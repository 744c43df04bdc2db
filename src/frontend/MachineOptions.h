#pragma once
#include <cstdint>
#include <string>

#include "pc/Display.h"

// The machine options the headless runner and the web page share (--ticks,
// --adapter, --mode), read by one set of rules so both take the same values.

// A day of 1193180/65536-Hz ticks is 1573040 of them, counted from 0.
constexpr uint32_t lastTickOfDay = 1573039;

// A whole decimal number of at most 12 digits, no sign, at most `limit`.
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value);

// Each reads one option's value; on a fault it says why, naming the option
// as `name` ("--ticks", or "ticks" where the page's address gave it).
bool parseTicksOption(const std::string& name, const std::string& value, uint32_t& ticks, std::string& error);
bool parseAdapterOption(const std::string& name, const std::string& value, AdapterKind& adapter,
                        std::string& error);
bool parseModeOption(const std::string& name, const std::string& value, int& mode, std::string& error);

// The start-up mode where none was given: 7 on a monochrome adapter, else 3.
int defaultModeOf(AdapterKind adapter);
// Whether the adapter can show the mode; if not, says so, naming both.
bool checkModeOnAdapter(const std::string& modeName, AdapterKind adapter, int mode, std::string& error);
