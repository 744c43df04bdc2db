#include "term/TermApp.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "frontend/Cp437.h"
#include "frontend/PcKeyMap.h"
#include "frontend/Printable.h"
#include "term/Pictures.h"

namespace {
constexpr auto framePeriod = std::chrono::microseconds(1'000'000 / 30);
constexpr auto probeTimeout = std::chrono::milliseconds(500);
constexpr int kittyImageId = 1985;

void appendMove(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

bool samePixels(const RgbImage& a, const RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The first row that differs and the row after the last that does, of two
// pictures of one size.
std::pair<int, int> changedRows(const RgbImage& a, const RgbImage& b) {
  auto rowDiffers = [&](int y) {
    auto at = static_cast<size_t>(y * a.width);
    return !std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                       a.pixels.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(a.width)),
                       b.pixels.begin() + static_cast<std::ptrdiff_t>(at));
  };
  int first = 0;
  while (first < a.height && !rowDiffers(first)) ++first;
  int end = a.height;
  while (end > first && !rowDiffers(end - 1)) --end;
  return {first, end};
}
}  // namespace

TermApp::TermApp(const TermOptions& options, Terminal& terminal, SignalWatch& signals)
    : options_(options),
      terminal_(terminal),
      signals_(signals),
      console_(options.machine, *this),
      chart_(options.graphics == GraphicsChoice::text ? SymbolStyle::blocks : SymbolStyle::symbols) {
  if (!pipeAboveStandard(wakePipe_, O_CLOEXEC | O_NONBLOCK)) wakePipe_[0] = wakePipe_[1] = -1;
}

TermApp::~TermApp() {
  // The program first: it may still be writing to the wake pipe.
  runner_.reset();
  if (wakePipe_[0] >= 0) {
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
  }
}

void TermApp::wake() {
  char byte = 1;
  if (wakePipe_[1] >= 0) [[maybe_unused]]
    auto written = ::write(wakePipe_[1], &byte, 1);
}

std::vector<std::string> TermApp::reports() {
  std::lock_guard lock(reportMutex_);
  return reports_;
}

void TermApp::standardError(const std::string& line) {
  std::lock_guard lock(reportMutex_);
  reports_.push_back(line);
}

void TermApp::programEnding(EndReason reason) {
  if (reason != EndReason::startUpCheck) return;
  // The message stands in the first row; on the terminal's own screen it
  // is a line of standard error.
  const DisplayPicture& picture = console_.pc().display.picture;
  const auto& memory = picture.memory;
  std::string line;
  for (int column = 0; column < picture.columns(); ++column)
    line += cp437ToUtf8(memory[static_cast<size_t>(column * 2)]);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::lock_guard lock(reportMutex_);
  reports_.push_back(line);
}

// Asks what the terminal can draw; the device attributes' reply ends the
// wait, which a terminal that answers nothing bounds.
void TermApp::probe() {
  capabilities_.colours = colourDepthFrom(std::getenv("COLORTERM"), std::getenv("TERM"));
  TerminalSize size = terminal_.size();
  capabilities_.cellWidth = size.cellWidth;
  capabilities_.cellHeight = size.cellHeight;
  bool wantQuery = options_.graphics == GraphicsChoice::automatic ||
                   options_.graphics == GraphicsChoice::sixel || options_.graphics == GraphicsChoice::kitty;
  if (wantQuery && terminal_.write(capabilityQueries)) {
    auto deadline = Clock::now() + probeTimeout;
    bool answered = false;
    while (!answered) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      struct pollfd waiting {
        terminal_.input(), POLLIN, 0
      };
      int ready = ::poll(&waiting, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char bytes[512];
      ssize_t count = ::read(terminal_.input(), bytes, sizeof bytes);
      if (count <= 0) break;
      std::vector<TermInput> inputs;
      decoder_.feed({bytes, static_cast<size_t>(count)}, inputs);
      for (const auto& input : inputs) {
        if (input.kind != TermInput::Kind::reply)
          early_.push_back(input);
        else if (readReply(input.name, capabilities_))
          answered = true;
      }
    }
  }
  switch (options_.graphics) {
    case GraphicsChoice::automatic:
      graphics_ = capabilities_.kitty   ? GraphicsChoice::kitty
                  : capabilities_.sixel ? GraphicsChoice::sixel
                                        : GraphicsChoice::symbols;
      break;
    default:
      graphics_ = options_.graphics;
      break;
  }
  if (capabilities_.kitty) capabilities_.colours = ColourDepth::direct;
  painter_ = CellPainter(capabilities_.colours);
}

int TermApp::run() {
  probe();
  runner_.emplace(
      console_.pc(), [this] { return console_.run(); }, [this] { wake(); },
      [this](const std::string& why) {
        // The process ends without the program's thread: the terminal as
        // it was first, then one line that stays readable.
        terminal_.leave();
        std::fprintf(stderr,
                     "dicestudy-term: %s; the program was asked to close %lld s ago and is still running\n",
                     why.c_str(), static_cast<long long>(ProgramRunner::closeBound.count()));
      });
  handleInput(early_);
  early_.clear();
  std::string out;
  while (true) {
    Clock::time_point now = Clock::now();
    takeFrame(now);
    if (runner_->finished() || quit_) break;
    out.clear();
    draw(now, out);
    if (!out.empty() && !terminal_.write(out) && signal_ == 0) {
      // The terminal has gone: nothing more can be shown, so the program
      // ends as a closed window does.
      console_.requestClose();
    }
    if (!frameAsked_ && Clock::now() >= frameCame_ + framePeriod) {
      console_.requestFrame();
      frameAsked_ = true;
    }
    struct pollfd fds[3] = {{inputOpen_ ? terminal_.input() : -1, POLLIN, 0},
                            {signals_.descriptor(), POLLIN, 0},
                            {wakePipe_[0], POLLIN, 0}};
    int ready = ::poll(fds, 3, timeoutMs(Clock::now()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (decoder_.pending()) {
        std::vector<TermInput> inputs;
        decoder_.flush(inputs);
        handleInput(inputs);
      }
      continue;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      std::vector<int> told;
      while (auto number = signals_.next()) told.push_back(*number);
      handleSignals(told);
    }
    if ((fds[2].revents & POLLIN) != 0) {
      char drained[64];
      while (::read(fds[2].fd, drained, sizeof drained) > 0) {
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char bytes[512];
      ssize_t count = ::read(terminal_.input(), bytes, sizeof bytes);
      int error = errno;
      if (count > 0) {
        std::vector<TermInput> inputs;
        decoder_.feed({bytes, static_cast<size_t>(count)}, inputs);
        handleInput(inputs);
      } else if (count == 0 || (error != EINTR && error != EAGAIN)) {
        // No terminal to read from any more: it has gone, as one that can
        // no longer be written has (a hang-up is the SIGHUP that may come
        // with it, not this).
        terminal_.lose(std::string("cannot read from the terminal: ") +
                       (count == 0 ? "it has hung up" : std::strerror(error)));
        console_.requestClose();
        inputOpen_ = false;
      }
    }
  }
  if (quit_) terminal_.leave();
  int status = runner_->closeAndWait("the terminal's loop has ended");
  // A stop signal that came with the end of the terminal, before its
  // number was read: the run ended by it all the same.
  if (signal_ == 0 && signals_.received() != 0 && console_.endReason() == EndReason::closed)
    signal_ = signals_.received();
  if (signal_ != 0) return 128 + signal_;
  return status;
}

void TermApp::handleSignals(const std::vector<int>& told) {
  for (size_t i = 0; i < told.size(); ++i) {
    // A stop already continued: stopping now would wait for a SIGCONT that
    // has come and gone.
    if (told[i] == SIGTSTP &&
        std::find(told.begin() + static_cast<std::ptrdiff_t>(i) + 1, told.end(), SIGCONT) != told.end())
      continue;
    handleSignal(told[i]);
  }
}

void TermApp::handleSignal(int number) {
  if (number == SIGWINCH) {
    resized_ = true;
    dirty_ = true;
    return;
  }
  if (number == SIGCONT) {
    // Stopped by what no program sees (SIGSTOP), a shell may have put the
    // terminal back to its own modes meanwhile.
    terminal_.reenter();
    redrawAll();
    return;
  }
  if (number == SIGTSTP) {
    suspend();
    return;
  }
  if (!signals_.isStop(number)) return;
  if (signal_ == 0) signal_ = number;
  console_.requestClose();
}

// As any full-screen program does on Ctrl+Z: the terminal as it was before
// the stop, then raw mode, the alternate screen and the picture again.
void TermApp::suspend() {
  terminal_.leave();
  signals_.stopProcess();
  if (auto entered = terminal_.enter(); !entered) {
    terminal_.lose(entered.error());
    console_.requestClose();
    return;
  }
  redrawAll();
}

void TermApp::redrawAll() {
  resized_ = true;
  dirty_ = true;
  // Entering the alternate screen hides the cursor.
  cursorOn_ = false;
}

void TermApp::handleInput(const std::vector<TermInput>& inputs) {
  for (const auto& input : inputs) {
    switch (input.kind) {
      case TermInput::Kind::breakKey:
        console_.pressBreak();
        break;
      case TermInput::Kind::quit:
        quit_ = true;
        console_.requestClose();
        return;
      case TermInput::Kind::character:
        if (input.ctrl && !input.alt && input.character == U'z') {
          // Ctrl+Z: what the terminal itself would do outside raw mode,
          // to the whole job; this process stops in its loop (suspend()).
          ::kill(0, SIGTSTP);
          break;
        }
        press(input);
        break;
      case TermInput::Kind::reply:
        break;
      default:
        press(input);
        break;
    }
  }
}

// A terminal key through the key map, with the shifts the terminal gave.
void TermApp::press(const TermInput& input) {
  ShiftState shift{input.ctrl, input.shift, input.alt};
  if (input.kind == TermInput::Kind::named) {
    if (input.ctrl && (input.name == "F11" || input.name == "F12")) {
      if (input.name == "F11")
        console_.slower();
      else
        console_.faster();
      return;
    }
    auto named = keyNamed(input.name);
    if (!named) return;
    named->shift = shift;
    console_.press(*named);
    return;
  }
  std::string utf8;
  appendUtf8(input.character, utf8);
  uint8_t byte = 0;
  if (!utf8ToCp437(utf8, byte)) return;
  // A terminal sends "A", not Shift with "a": the shift the US layout needs.
  if (auto us = usKeyOf(byte)) shift.shift = shift.shift || us->shifted;
  console_.press(NamedKey::typed(byte, shift));
}

void TermApp::takeFrame(Clock::time_point now) {
  if (console_.takeFrame()) {
    frameAsked_ = false;
    frameCame_ = now;
  }
  if (console_.shownSerial() == shownSerial_) return;
  shownSerial_ = console_.shownSerial();
  dirty_ = true;
}

std::chrono::microseconds TermApp::sinceStart(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(now - started_);
}

int TermApp::timeoutMs(Clock::time_point now) const {
  Clock::time_point next = Clock::time_point::max();
  if (!frameAsked_) next = std::min(next, frameCame_ + framePeriod);
  if (auto edge = console_.nextBlinkEdge(sinceStart(now))) next = std::min(next, started_ + *edge);
  if (decoder_.pending()) next = std::min(next, now + std::chrono::milliseconds(KeyDecoder::escapeTimeoutMs));
  if (next == Clock::time_point::max()) return -1;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<int64_t>(wait, 0, 60'000));
}

void TermApp::draw(Clock::time_point now, std::string& out) {
  bool blinkVisible = Console::blinkVisibleAt(sinceStart(now));
  if (blinkVisible != blinkVisible_ && console_.blinks()) dirty_ = true;
  blinkVisible_ = blinkVisible;
  if (!dirty_) return;
  dirty_ = false;
  TerminalSize size = terminal_.size();
  if (resized_) {
    resized_ = false;
    painter_.invalidate();
    if (graphics_ == GraphicsChoice::kitty && imageShown_) out += kittyDelete(kittyImageId);
    imageShown_.reset();
    out += "\x1b[0m\x1b[2J";
  }
  // The console's frame for this blink phase: the picture as the monitor
  // shows it, and the mark that it has been drawn.
  Console::Frame frame = console_.frame(sinceStart(now));
  if (console_.shown().textMode())
    drawText(size, out);
  else
    drawGraphics(size, frame.image, out);
}

void TermApp::leaveImage(std::string& out) {
  if (!imageShown_) return;
  // Cells drawn over an image do not always clear it: start afresh.
  if (graphics_ == GraphicsChoice::kitty) out += kittyDelete(kittyImageId);
  imageShown_.reset();
  painter_.invalidate();
  out += "\x1b[0m\x1b[2J";
}

void TermApp::drawTooSmall(const TerminalSize& size, int needColumns, std::string& out) {
  leaveImage(out);
  CellGrid grid(size.columns, size.rows, Cell{U' ', 7, 0});
  std::string text = "The window is too small: dicestudy-term needs " + std::to_string(needColumns) +
                     " by 25 " + "characters, it has " + std::to_string(size.columns) + " by " +
                     std::to_string(size.rows) + ". Make it larger to go on.";
  // Word by word, as many rows as it takes.
  int row = 0;
  int column = 0;
  size_t at = 0;
  while (at < text.size() && row < size.rows) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    int length = static_cast<int>(end - at);
    if (column > 0 && column + length > size.columns) {
      ++row;
      column = 0;
      if (row >= size.rows) break;
    }
    for (int i = 0; i < length && column < size.columns; ++i)
      grid.at(column++, row) = Cell{static_cast<char32_t>(text[at + static_cast<size_t>(i)]), 7, 0};
    if (column < size.columns) ++column;
    at = end + 1;
  }
  painter_.paint(grid, out);
  out += "\x1b[?25l";
  cursorOn_ = false;
}

void TermApp::drawText(const TerminalSize& size, std::string& out) {
  const DisplayPicture& shown = console_.shown();
  int columns = shown.columns();
  // Forty columns are drawn two terminal columns wide where there is room.
  int scale = columns == 40 && size.columns >= 80 ? 2 : 1;
  if (size.columns < columns * scale || size.rows < 25) {
    drawTooSmall(size, columns == 40 ? 40 : 80, out);
    return;
  }
  leaveImage(out);
  CellGrid screen = textCells(shown, blinkVisible_);
  if (scale == 1 && columns == 40) {
    CellGrid narrow(40, 25, Cell{});
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 40; ++column) narrow.at(column, row) = screen.at(column * 2, row);
    screen = narrow;
  }
  // The screen in the middle, the rest in the border colour (the overscan).
  uint8_t border = shown.mode == 7 ? 0 : static_cast<uint8_t>(shown.border & 15);
  CellGrid grid(size.columns, size.rows, Cell{U' ', border, border});
  int top = (size.rows - 25) / 2;
  int left = (size.columns - screen.columns) / 2;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < screen.columns; ++column)
      grid.at(left + column, top + row) = screen.at(column, row);
  painter_.paint(grid, out);
  bool cursor = shown.hardwareCursorVisible() && blinkVisible_ && shown.hardwareCursorRow < 25 &&
                shown.hardwareCursorColumn < columns;
  if (cursor) {
    // The terminal's own cursor, shaped as the PC's: a block when it fills
    // the cell, else an underline.
    appendMove(top + shown.hardwareCursorRow, left + shown.hardwareCursorColumn * (screen.columns / columns),
               out);
    out += (shown.cursorStart & 0x1f) <= 1 ? "\x1b[2 q" : "\x1b[4 q";
    out += "\x1b[?25h";
  } else if (cursorOn_) {
    out += "\x1b[?25l";
  }
  cursorOn_ = cursor;
}

void TermApp::drawGraphics(const TerminalSize& size, const RgbImage& image, std::string& out) {
  if (cursorOn_) out += "\x1b[?25l";
  cursorOn_ = false;
  Rgb paper = graphicsColour(console_.shown(), 0);
  uint8_t background = nearestPcColour(paper);
  bool picture = graphics_ == GraphicsChoice::sixel || graphics_ == GraphicsChoice::kitty;
  int cellWidth = capabilities_.cellWidth;
  int cellHeight = capabilities_.cellHeight;
  if (picture && cellWidth > 0 && cellHeight > 0) {
    // The largest whole factor that fits above the last row (an image that
    // reached it would scroll the screen).
    int factor =
        std::min(size.columns * cellWidth / image.width, (size.rows - 1) * cellHeight / image.height);
    if (factor >= 1) {
      int columns = (image.width * factor + cellWidth - 1) / cellWidth;
      int rows = (image.height * factor + cellHeight - 1) / cellHeight;
      int top = (size.rows - 1 - rows) / 2;
      int left = (size.columns - columns) / 2;
      CellGrid grid(size.columns, size.rows, Cell{U' ', background, background});
      painter_.paint(grid, out);
      std::array<int, 3> place{top, left, factor};
      bool same = imageShown_ && place == imagePlace_ && imageShown_->width == image.width &&
                  imageShown_->height == image.height;
      if (same && samePixels(*imageShown_, image)) return;
      if (graphics_ == GraphicsChoice::kitty) {
        appendMove(top, left, out);
        out += kittyImage(image, factor, kittyImageId);
      } else if (same) {
        // Only the band of cell rows that holds every changed pixel row.
        auto [first, end] = changedRows(*imageShown_, image);
        int firstCell = first * factor / cellHeight;
        appendMove(top + firstCell, left, out);
        out += sixelImage(image, factor, firstCell * cellHeight, end * factor);
      } else {
        appendMove(top, left, out);
        out += sixelImage(image, factor);
      }
      imageShown_ = image;
      imagePlace_ = place;
      return;
    }
  }
  int width = size.columns >= 80 ? 80 : 40;
  if (size.columns < 40 || size.rows < 25) {
    drawTooSmall(size, 40, out);
    return;
  }
  leaveImage(out);
  CellGrid chart = chart_.render(image, width);
  CellGrid grid(size.columns, size.rows, Cell{U' ', background, background});
  int top = (size.rows - 25) / 2;
  int left = (size.columns - width) / 2;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < width; ++column) grid.at(left + column, top + row) = chart.at(column, row);
  painter_.paint(grid, out);
}
