#include "pc/VirtualPc.h"

bool parseAdapterKind(const std::string& text, AdapterKind& kind) {
  if (text == "cga")
    kind = AdapterKind::cga;
  else if (text == "ega")
    kind = AdapterKind::ega;
  else if (text == "vga")
    kind = AdapterKind::vga;
  else if (text == "mda")
    kind = AdapterKind::mda;
  else
    return false;
  return true;
}
