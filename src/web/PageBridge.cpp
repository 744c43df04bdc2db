/*
 * Carries calls from the C++ program to the page's JavaScript object and brings input events back.
 * Pointers cross as byte offsets into the program's memory, where the JavaScript side decodes
 * text, pixels and file bytes; the wrappers in namespace page turn C++ types into the plain
 * numbers and pointers this needs. Input is pulled one event at a time by the program. The waits
 * unwind the program's stack so that the browser can run, and the program goes on from the same
 * call once the page wakes it.
 */
#include "web/PageBridge.h"

#include <emscripten.h>

#include <vector>

// The functions below are page.js's; those that give control back to the
// browser suspend the program with Asyncify and resume it later.
// clang-format off
EM_JS(int, page_next_event, (char* key, int size, int* flags), {
  var event = dicestudyPage.takeEvent();
  if (!event) return 0;
  stringToUTF8(event.key || "", key, size);
  HEAP32[flags >> 2] = (event.ctrl ? 1 : 0) | (event.shift ? 2 : 0) | (event.alt ? 4 : 0) | (event.repeat ? 8 : 0);
  return event.kind;
});
EM_JS(void, page_discard_events, (), { dicestudyPage.discardEvents(); });
// subarray is a view of the program's memory, not a copy, so these pixels hold only until the next
// picture is converted.
EM_JS(void, page_draw, (const uint8_t* rgba, int width, int height, int border, int blinkVisible), {
  dicestudyPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, border, blinkVisible);
});
EM_JS(void, page_show_cursor, (int shown, int left, int top, int width, int height, int colour), {
  dicestudyPage.showCursor(shown !== 0, left, top, width, height, colour);
});
// String writes a whole number below 10^21 in plain digits, without a point or an exponent.
EM_JS(void, page_show_text, (int textMode, const char* text, const char* countLine, double study), {
  dicestudyPage.showText(textMode !== 0, UTF8ToString(text), UTF8ToString(countLine), String(study));
});
// slice copies the bytes, so the page's copy outlives the C++ string they came from.
EM_JS(void, page_save_png, (const char* bytes, int size), {
  dicestudyPage.savePng(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, page_save_png_4by3, (const char* bytes, int size), {
  dicestudyPage.savePng(HEAPU8.slice(bytes, bytes + size), 'dicestudy-4x3.png');
});
EM_JS(void, page_show_numbers, (const char* json), { dicestudyPage.showNumbers(UTF8ToString(json)); });
EM_JS(void, page_save_csv, (const char* text), { dicestudyPage.saveCsv(UTF8ToString(text)); });
EM_JS(void, page_save_convergence_csv, (const char* text), {
  dicestudyPage.saveCsv(UTF8ToString(text), 'dicestudy-convergence.csv');
});
EM_JS(void, page_beep, (int frequency, int milliseconds), { dicestudyPage.beep(frequency, milliseconds); });
EM_JS(void, page_console_error, (const char* line), { console.error(UTF8ToString(line)); });
EM_JS(void, page_show_speed, (const char* text), { dicestudyPage.showSpeed(UTF8ToString(text)); });
EM_JS(int, page_take_frame_due, (), { return dicestudyPage.takeFrameDue() ? 1 : 0; });
EM_JS(void, page_show_fault, (const char* text), { dicestudyPage.showFault(UTF8ToString(text)); });
EM_JS(void, page_show_state, (int state), { dicestudyPage.showState(state); });
// Overwrites the last value without comparing, so finding the longest run is up to the caller.
EM_JS(void, page_report_longest_run, (double milliseconds), { dicestudyPage.stats.longestRunMs = milliseconds; });
EM_JS(void, page_wait_for_frame, (int state), {
  Asyncify.handleSleep(function(wakeUp) {
    // Kept inside the callback because Asyncify calls the surrounding function again on resuming;
    // outside it, the state would be shown a second time.
    dicestudyPage.showState(state);
    dicestudyPage.afterFrame(wakeUp);
  });
});
EM_JS(void, page_wait_for_event, (int state, double timeoutMs), {
  Asyncify.handleSleep(function(wakeUp) {
    dicestudyPage.showState(state);
    dicestudyPage.afterEvent(wakeUp, timeoutMs);
  });
});
// Takes no state, so unlike the other two waits it leaves what the page shows as it is.
EM_JS(void, page_yield, (), {
  Asyncify.handleSleep(function(wakeUp) { dicestudyPage.soon(wakeUp); });
});
// clang-format on

namespace page {

std::optional<Event> nextEvent() {
  // Holds 63 bytes of UTF-8 and the closing zero; stringToUTF8 cuts a longer key to fit.
  char key[64];
  int flags = 0;
  int kind = page_next_event(key, sizeof key, &flags);
  // With no event waiting, the JavaScript returns before it writes the key, so `key` is still
  // uninitialised here and must not be read.
  if (kind == 0) return std::nullopt;
  Event event;
  event.kind = static_cast<EventKind>(kind);
  event.key = key;
  // The bits match those packed in page_next_event: Ctrl 1, Shift 2, Alt 4, repeat 8. Ctrl+Shift
  // on a repeating key arrives as 11.
  event.modifiers = {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  event.repeat = (flags & 8) != 0;
  return event;
}

void discardEvents() { page_discard_events(); }

namespace {
// The buffer is static so that the pointer stays good after the return and its memory is reused
// from picture to picture. The next call overwrites it and may move it. The page reads width *
// height * 4 bytes, so `pixels` must hold width * height entries: 320 by 200 makes 256,000 bytes.
const uint8_t* toRgba(const RgbImage& image) {
  static std::vector<uint8_t> rgba;
  rgba.resize(image.pixels.size() * 4);
  uint8_t* out = rgba.data();
  for (const Rgb& pixel : image.pixels) {
    out[0] = pixel.red;
    out[1] = pixel.green;
    out[2] = pixel.blue;
    out[3] = 255;
    out += 4;
  }
  return rgba.data();
}
}  // namespace

void draw(const RgbImage& image, Rgb border, bool blinkVisible) {
  // One number as 0xRRGGBB: red 255, green 170 and blue 0 give 0xFFAA00.
  int packed = (border.red << 16) | (border.green << 8) | border.blue;
  page_draw(toRgba(image), image.width, image.height, packed, blinkVisible ? 1 : 0);
}

void showCursor(const std::optional<Cursor>& cursor) {
  if (!cursor) {
    // Only the leading 0 matters to hide the cursor; the place, size and colour are fillers.
    page_show_cursor(0, 0, 0, 0, 0, 0);
    return;
  }
  const Rgb& c = cursor->colour;
  page_show_cursor(1, cursor->left, cursor->top, cursor->width, cursor->height,
                   (c.red << 16) | (c.green << 8) | c.blue);
}

void showText(bool textMode, const std::string& text, const std::string& countLine, uint64_t study) {
  // A double holds every whole number a page's studies reach.
  page_show_text(textMode ? 1 : 0, text.c_str(), countLine.c_str(), static_cast<double>(study));
}
// PNG data contains zero bytes, so its length goes along; the text calls below end at the first
// zero instead.
void savePng(const std::string& bytes) { page_save_png(bytes.data(), static_cast<int>(bytes.size())); }

void savePng4By3(const std::string& bytes) {
  page_save_png_4by3(bytes.data(), static_cast<int>(bytes.size()));
}
void showNumbers(const std::string& json) { page_show_numbers(json.c_str()); }
void saveCsv(const std::string& text) { page_save_csv(text.c_str()); }
void saveConvergenceCsv(const std::string& text) { page_save_convergence_csv(text.c_str()); }
void beep(uint32_t frequency, uint32_t milliseconds) {
  page_beep(static_cast<int>(frequency), static_cast<int>(milliseconds));
}
void consoleError(const std::string& line) { page_console_error(line.c_str()); }
void showSpeed(const std::string& text) { page_show_speed(text.c_str()); }
bool frameDue() { return page_take_frame_due() != 0; }
void showFault(const std::string& text) { page_show_fault(text.c_str()); }
void showState(State state) { page_show_state(static_cast<int>(state)); }
double now() { return emscripten_get_now(); }
// Returns only after the page has called wakeUp. The browser runs in between, so new events may be
// waiting by then.
void waitForFrame(State state) { page_wait_for_frame(static_cast<int>(state)); }
void waitForEvent(State state, double timeoutMs) { page_wait_for_event(static_cast<int>(state), timeoutMs); }
void yieldBriefly() { page_yield(); }
void reportLongestRun(double milliseconds) { page_report_longest_run(milliseconds); }

}  // namespace page
