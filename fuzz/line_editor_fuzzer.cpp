// Keys through the number entry on the virtual PC: the line never passes its
// 255 characters, the cursor stays on the screen, what is read is what the
// editing keys leave, and no row above the entry changes (rows that scroll
// away move up whole).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "EntryModel.h"
#include "FuzzText.h"
#include "headless/HeadlessRun.h"
#include "input/NumberEntry.h"
#include "input/ParseNumber.h"
#include "runtime/Machine.h"
#include "screen/TextScreen.h"

namespace {
// Differs from the attribute of the body's own text (10 on 1, 1Ah), so a pattern cell overwritten
// with its own character still counts as changed.
constexpr uint8_t patternAttribute = 0x1E;
// The last prompt fills all 40 columns, so from any start but column 1 it runs past the row's
// edge.
const char* const prompts[] = {"", "Quanti lanci", "A prompt that takes most of the row",
                               "0123456789012345678901234567890123456789"};

struct Entry {
  int row = 1;
  int column = 1;
  int prompt = 0;
};

// Shared by the body, the screen checks and checkEnding. A startRow still set after the run means
// that the run stopped inside an entry.
struct Session {
  std::vector<Entry> entries;
  std::vector<ModelLine> lines;
  size_t entered = 0;  // entries begun
  int startRow = 0;    // of the entry under way, 0 between entries
  int scrolled = 0;    // rows the pattern has moved up so far
};

// The abort is what makes the fuzzer report the input as a failure and keep it.
[[noreturn]] void fail(const Session& session, const std::string& what) {
  std::fprintf(stderr, "line editor: entry %zu (row %d, column %d, prompt %d): %s\n", session.entered,
               session.entries[session.entered - 1].row, session.entries[session.entered - 1].column,
               session.entries[session.entered - 1].prompt, what.c_str());
  std::abort();
}

// Row and column count from 1; part 0 is the character, part 1 its attribute. Row 2, column 3,
// part 1 is byte ((1 * 40 + 2) * 2) + 1 = 85. There is no range check, and the offset holds only
// for a 40-column screen.
uint8_t& cell(int row, int column, int part) {
  return machine().display.picture.memory[static_cast<size_t>(((row - 1) * 40 + column - 1) * 2 + part)];
}

// Rows 1 to 25 give B1h to C9h, a different character for each row, so a cell still tells which
// row it was painted for after it has moved.
uint8_t patternCharacter(int row) { return static_cast<uint8_t>(0xB0 + row); }

void paintPattern() {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 40; ++column) {
      cell(row, column, 0) = patternCharacter(row);
      cell(row, column, 1) = patternAttribute;
    }
}

// The first column of the row that does not hold the pattern, 0 for none.
int changedColumn(int row, int patternRow) {
  for (int column = 1; column <= 40; ++column)
    if (cell(row, column, 0) != patternCharacter(patternRow) || cell(row, column, 1) != patternAttribute)
      return column;
  return 0;
}

std::string where(int row, int column) {
  char text[64];
  std::snprintf(text, sizeof text, "row %d column %d holds %02X/%02X", row, column, cell(row, column, 0),
                cell(row, column, 1));
  return text;
}

// The rows above the entry, each either intact (moved up by the scrolls so
// far) or scrolled off the top; never partly changed.
void checkScreen(Session& session) {
  if (lineBuffer.length > LineBuffer::capacity)
    fail(session, "line length " + std::to_string(lineBuffer.length));
  if (textScreen.cursorRow < 1 || textScreen.cursorRow > 25 || textScreen.cursorColumn < 1 ||
      textScreen.cursorColumn > 40)
    fail(session, "cursor at row " + std::to_string(textScreen.cursorRow) + " column " +
                      std::to_string(textScreen.cursorColumn));
  int start = session.startRow;
  // Between entries the pattern may be half painted, so only the line length and the cursor are
  // checked then.
  if (start == 0) return;
  uint8_t first = cell(1, 1, 0);
  // Assumes that no row above the entry is left, unless the top left cell still names one. With
  // start 24 and B4h there, row 4 is now on top: 3 scrolls, and rows 1 to 20 must hold the
  // patterns of rows 4 to 23.
  int scrolled = start - 1;
  if (first >= patternCharacter(1) && first < patternCharacter(start)) scrolled = first - patternCharacter(1);
  if (scrolled < session.scrolled) fail(session, "a row that had scrolled away came back");
  session.scrolled = scrolled;
  for (int row = 1; row + scrolled < start; ++row)
    if (int column = changedColumn(row, row + scrolled); column != 0)
      fail(session, "above the entry, " + where(row, column) + " (row " + std::to_string(row + scrolled) +
                        " before " + std::to_string(scrolled) + " scrolls)");
  // From the row where the entry now begins, no character of a row above it may remain. Patterns
  // of the start row and below are allowed, as the entry need not have covered them.
  for (int row = start - scrolled; row <= 24; ++row)
    for (int column = 1; column <= 40; ++column)
      if (cell(row, column, 0) >= patternCharacter(1) && cell(row, column, 0) < patternCharacter(start))
        fail(session, "a piece of a row above the entry is left: " + where(row, column));
  // Row 25 must keep its pattern even when the rows above it scroll, unless the entry itself began
  // there.
  if (int column = changedColumn(25, 25); start < 25 && column != 0)
    fail(session, "below the entry, " + where(25, column));
}

class CheckedRun : public ErrorLines, public HeadlessRun {
 public:
  // ErrorLines comes first among the bases, so it is already constructed when HeadlessRun receives
  // the pointer to it.
  CheckedRun(HeadlessOptions options, Session& session)
      : HeadlessRun(std::move(options), Host{.errors = this}), session_(session) {}
  std::string standardErrorText;
  // Checking at each wait also catches damage in the middle of an entry that later output would
  // cover.
  bool programWaits(bool blocking) override {
    checkScreen(session_);
    return HeadlessRun::programWaits(blocking);
  }
  void standardError(const std::string& line) override { standardErrorText += line; }

 private:
  Session& session_;
};

void body(Session& session) {
  setTextMode(1);
  setWidth(40);
  setTextColors(10, 1, 1);
  hideKeyLine();
  clearScreen();
  for (const Entry& entry : session.entries) {
    ++session.entered;
    paintPattern();
    moveCursor(entry.row, entry.column);
    // Set only after the pattern is complete, because from here on every wait compares the screen
    // with it.
    session.startRow = entry.row;
    session.scrolled = 0;
    Real value = inputNumber(prompts[entry.prompt]);
    checkScreen(session);
    // Marks the entry as finished; checkEnding relies on this to tell a completed last entry from
    // an interrupted one.
    session.startRow = 0;
    const ModelLine& want = session.lines.at(session.entered - 1);
    std::string got(lineBuffer.characters.data(), lineBuffer.length);
    if (want.end != LineEnd::enter) fail(session, "the line \"" + escaped(got) + "\" ended without Enter");
    if (got != want.text)
      fail(session, "read \"" + escaped(got) + "\", typed \"" + escaped(want.text) + "\"");
    unsigned flags = 0;
    uint32_t expected =
        currentArithmetic->toBinary32(parseNumber(want.text).bits(), Rounding::nearest, flags);
    // Compared as bit patterns, so a zero of the wrong sign is a difference too.
    if (value.bits() != expected)
      fail(session, "value " + std::to_string(value.bits()) + " for \"" + escaped(got) + "\"");
  }
}

// How the run ended must match the typed lines.
void checkEnding(const CheckedRun& run, const Session& session) {
  if (session.entered == session.entries.size() && session.startRow == 0) {
    if (run.endReason() != EndReason::orderly)
      fail(session, "the body finished but the run did not end in order");
    return;
  }
  // The run stopped inside this entry, so its typed line decides the ending. For example, 1E39
  // with Enter is too large for binary32 and must give Error 6 and a run-time error.
  const ModelLine& line = session.lines.at(session.entered - 1);
  unsigned flags = 0;
  currentArithmetic->toBinary32(parseNumber(line.text).bits(), Rounding::nearest, flags);
  bool overflow = line.end == LineEnd::enter && (flags & overflowFault) != 0;
  if (overflow != (run.standardErrorText.rfind("Error 6 ", 0) == 0))
    fail(session, "error report \"" + run.standardErrorText + "\"");
  EndReason want = overflow                        ? EndReason::runTimeError
                   : line.end == LineEnd::breakKey ? EndReason::breakKey
                                                   : EndReason::closed;
  if (run.endReason() != want) fail(session, "the run ended the wrong way");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three bytes are the least that describe an entry: the count, then its row and column bytes.
  if (size < 3 || size > 1200) return 0;
  Session session;
  size_t at = 1;
  size_t count = 1 + data[0] % 3;
  for (size_t i = 0; i < count && at + 1 < size; ++i, at += 2) {
    // Rows 24 and 25 are where scrolling starts; give them a fair share.
    int row = (data[at] & 0x80) != 0 ? 24 + (data[at] & 1) : 1 + data[at] % 25;
    // One byte gives both column and prompt: 130 is column 11 with prompt 3.
    session.entries.push_back({row, 1 + data[at + 1] % 40, (data[at + 1] / 40) % 4});
  }
  HeadlessOptions options;
  options.ticks = 0;
  options.mode = 3;
  for (; at < size; ++at) options.keys.push_back(keyFromByte(data[at]));
  session.lines = modelLines(options.keys, session.entries.size());

  // The run keeps a reference to the session, which must therefore outlive it.
  CheckedRun run(options, session);
  run.run(Program{.run = [&session] { body(session); }});
  if (session.entered == 0) fail(session, "the body never ran");
  checkEnding(run, session);
  return 0;
}
