/*
 * Formats the mapped key as hex pairs: character 0Dh with scan 1Ch gives 0D/1C.
 */
#include "support/KeyText.h"

#include <cstdio>

std::string pcKeyText(const std::optional<NamedKey>& named) {
  if (!named) return "nothing";
  auto press = pcKeyFor(*named);
  if (!press) return "nothing";
  char text[8];
  std::snprintf(text, sizeof text, "%02X/%02X", press->key.character, press->key.scan);
  return text;
}
