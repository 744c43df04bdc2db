#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "pc/Render.h"
#include "web/WebKeys.h"

// The page around the program (page.js): what it shows, what the user did.
namespace page {

enum class State { running, waiting, ended };

enum class EventKind {
  key = 1,
  breakKey = 2,
  slower = 3,
  faster = 4,
  savePng = 5,
  restart = 6,
  saveCsv = 7,
  saveConvergenceCsv = 8,
  savePng4By3 = 9
};

struct Event {
  EventKind kind = EventKind::key;
  std::string key;  // KeyboardEvent.key
  WebModifiers modifiers;
  bool repeat = false;
};

// The next thing the user did, oldest first.
std::optional<Event> nextEvent();
void discardEvents();

// Puts the picture on the canvas, the border colour around it.
void draw(const RgbImage& image, Rgb border, bool blinkVisible);
// The text cursor, in the picture's pixels: the page blinks it by itself.
struct Cursor {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Rgb colour;
};
void showCursor(const std::optional<Cursor>& cursor);
// Tells the page what the screen says now, its rows joined by newlines, on
// the chart the count line the program took (empty on a text screen), and
// which study of the page's the screen belongs to (as the numbers say it).
void showText(bool textMode, const std::string& text, const std::string& countLine, uint64_t study);
// Offers the bytes of a PNG file to save.
void savePng(const std::string& bytes);
// The same for the picture stretched to 4:3, as dicestudy-4x3.png.
void savePng4By3(const std::string& bytes);
// The numbers panel's study as JSON ("null": none yet), and the CSV of the
// run's studies offered as a file to save.
void showNumbers(const std::string& json);
void saveCsv(const std::string& text);
// The CSV of the run's studies' ways to their ends, as a file to save.
void saveConvergenceCsv(const std::string& text);
void beep(uint32_t frequency, uint32_t milliseconds);
void consoleError(const std::string& line);
void showSpeed(const std::string& text);
void showState(State state);
// True once after each animation frame of the browser's.
bool frameDue();
// Says on the page why the program could not start.
void showFault(const std::string& text);
// Milliseconds since the page started.
double now();

// Gives control back to the browser until its next animation frame.
void waitForFrame(State state);
// Gives control back to the browser until the user does something, or for
// timeoutMs at most (none when negative): no frame is drawn meanwhile.
void waitForEvent(State state, double timeoutMs);
// Gives control back to the browser for as short a time as it allows.
void yieldBriefly();
// How long the program ran at most without giving control back.
void reportLongestRun(double milliseconds);

}  // namespace page
