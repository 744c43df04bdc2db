// Key scripts as --keys and --keys-file give them: read in pieces of any
// size they give the keys or the fault the whole text gives; every fault is
// one line of printable UTF-8; and a source without end (the input repeated
// for ever, as /dev/zero or `yes` give one) is read no further than its
// limit and one piece past it, then refused.
//
// The first byte chooses the kind, the piece sizes and the limit; the rest
// is the script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/KeyScript.h"
#include "frontend/Printable.h"

namespace {
[[noreturn]] void fail(std::string_view script, const std::string& what) {
  std::fprintf(stderr, "key script %s: %s\n", printable(script).c_str(), what.c_str());
  std::abort();
}

void checkMessage(std::string_view script, const std::string& error, KeyScriptKind kind) {
  std::string_view label = kind == KeyScriptKind::file ? "--keys-file: " : "--keys: ";
  if (error.rfind(label, 0) != 0) fail(script, "the fault does not begin with " + std::string(label) + error);
  for (size_t at = 0; at < error.size();) {
    char32_t c = 0;
    size_t length = 0;
    if (!decodeUtf8(error, at, c, length)) fail(script, "the fault is not UTF-8: " + printable(error));
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      fail(script, "the fault holds a control character: " + printable(error));
    at += length;
  }
  if (error.size() > 400) fail(script, "the fault is " + std::to_string(error.size()) + " bytes long");
}

bool sameKeys(const std::vector<PcKeyPress>& a, const std::vector<PcKeyPress>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i].key == b[i].key) || a[i].shift.ctrl != b[i].shift.ctrl ||
        a[i].shift.shift != b[i].shift.shift || a[i].shift.alt != b[i].shift.alt)
      return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
  const KeyScriptKind kind = (control & 1) != 0 ? KeyScriptKind::file : KeyScriptKind::argument;

  // The whole text at once.
  auto whole = parseKeyScript(script, kind);
  const std::string& wholeError = whole.error();
  if (!whole) checkMessage(script, wholeError, kind);
  if (whole && whole->size() > script.size()) fail(script, "more keys than bytes");

  // The same text in pieces of 1 to 8 bytes, their sizes drawn from the
  // control byte: the same keys or the same fault.
  std::vector<PcKeyPress> keys;
  KeyScriptReader reader(kind, &keys);
  uint32_t state = control * 2654435761U + 1;
  bool ok = true;
  for (size_t at = 0; ok && at < script.size();) {
    state = state * 1103515245U + 12345U;
    size_t piece = 1 + (state >> 16) % 8;
    ok = reader.read(script.substr(at, piece));
    at += piece;
  }
  ok = ok && reader.finish();
  if (ok != static_cast<bool>(whole))
    fail(script, "in pieces " + std::string(ok ? "read" : "refused: " + reader.error()));
  if (!ok && reader.error() != wholeError)
    fail(script, "in pieces: " + printable(reader.error()) + ", whole: " + printable(wholeError));
  if (ok && !sameKeys(keys, *whole)) fail(script, "in pieces gave other keys");

  // The text repeated without end, as a file: refused within the limit and
  // one piece past it.
  if (script.empty()) return 0;
  const size_t limit = 1 + static_cast<size_t>(control >> 1) * 37;
  size_t given = 0;
  auto endless = [&](char* buffer, size_t room) -> long {
    for (size_t i = 0; i < room; ++i) buffer[i] = script[(given + i) % script.size()];
    given += room;
    return static_cast<long>(room);
  };
  auto endlessRead = readKeyScript(endless, "the source", limit);
  if (endlessRead) fail(script, "a source without end was accepted");
  checkMessage(script, endlessRead.error(), KeyScriptKind::file);
  if (given > limit + (size_t{1} << 16))
    fail(script, "read " + std::to_string(given) + " bytes past a limit of " + std::to_string(limit));
  return 0;
}
