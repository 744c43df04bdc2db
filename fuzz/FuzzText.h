#pragma once
#include <string>
#include <string_view>

// The text with every byte outside printable ASCII (and the backslash and
// quote) written as \xNN, for messages.
std::string escaped(std::string_view text);
