#pragma once
#include <optional>
#include <string>

#include "frontend/PcKeyMap.h"

// What the PC's buffer gets for a named key, as "character/scan" in hex, or
// "nothing": the front ends' key tests compare tables of these.
std::string pcKeyText(const std::optional<NamedKey>& named);
