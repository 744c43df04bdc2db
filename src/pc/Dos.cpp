/*
 * Looks up environment variables by exact, case-sensitive name; the first matching entry wins.
 */
#include "pc/Dos.h"

std::optional<std::string> Dos::variable(const std::string& name) const {
  for (const auto& entry : environment) {
    // The '=' test keeps PATH from matching PATHEXT=x.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}
