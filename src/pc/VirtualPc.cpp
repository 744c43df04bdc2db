/*
 * Maps four exact lower-case names to adapter kinds; other text, even empty, gives nullopt.
 */
#include "pc/VirtualPc.h"

std::optional<AdapterKind> parseAdapterKind(const std::string& text) {
  if (text == "cga") return AdapterKind::cga;
  if (text == "ega") return AdapterKind::ega;
  if (text == "vga") return AdapterKind::vga;
  if (text == "mda") return AdapterKind::mda;
  return std::nullopt;
}
