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
#include "frontend/ScreenText.h"
#include "term/Pictures.h"

namespace {
constexpr auto framePeriod = std::chrono::microseconds(1'000'000 / 30);
constexpr auto probeTimeout = std::chrono::milliseconds(500);
// How often the program thread looks whether it is held, in display writes.
constexpr uint32_t holdCheckWrites = 1024;
}  // namespace

TermApp::TermApp(const TermOptions& options, Terminal& terminal, SignalWatch& signals)
    : options_(options),
      terminal_(terminal),
      signals_(signals),
      console_(options.machine, {.pacing = this, .frames = this, .events = this, .errors = this}) {
  if (!pipeAboveStandard(wakePipe_, O_CLOEXEC | O_NONBLOCK)) wakePipe_[0] = wakePipe_[1] = -1;
  console_.setSpeedStep(options.speed);
}

TermApp::~TermApp() {
  // The program first: it may still be writing to the wake pipe.
  runner_.reset();
  if (wakePipe_[0] >= 0) {
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
  }
}

// The byte carries no meaning. A write that fails because the pipe is full loses nothing, as a
// wake-up is already waiting in it.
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

void TermApp::programEnding(EndReason /*reason*/) {
  // The start-up check's message stands in the first row; on the terminal's
  // own screen it is a line of standard error.
  auto message = console_.startUpMessage();
  if (!message) return;
  std::lock_guard lock(reportMutex_);
  reports_.push_back(*message);
}

// Sends queries and reads the replies until the device attributes' one
// (which every terminal gives) or the wait runs out; keys typed meanwhile
// are kept for the program.
bool TermApp::ask(std::string_view queries) {
  if (!terminal_.write(queries)) return false;
  auto deadline = Clock::now() + probeTimeout;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    struct pollfd waiting {
      terminal_.input(), POLLIN, 0
    };
    int ready = ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char bytes[512];
    ssize_t count = ::read(terminal_.input(), bytes, sizeof bytes);
    if (count <= 0) return false;
    std::vector<TermInput> inputs;
    decoder_.feed({bytes, static_cast<size_t>(count)}, inputs);
    bool answered = false;
    for (const auto& input : inputs) {
      if (input.kind != TermInput::Kind::reply)
        early_.push_back(input);
      else if (readReply(input.name, capabilities_))
        answered = true;
    }
    if (answered) return true;
  }
}

// Asks what the terminal can draw: the cell size and the device attributes
// first, and the kitty query only where that answer says it is safe.
void TermApp::probe() {
  capabilities_.colours = colourDepthFrom(std::getenv("COLORTERM"), std::getenv("TERM"));
  kind_ = terminalKindFrom([](const char* name) { return std::getenv(name); });
  TerminalSize size = terminal_.size();
  capabilities_.cellWidth = size.cellWidth;
  capabilities_.cellHeight = size.cellHeight;
  bool wantQuery = options_.graphics == GraphicsChoice::automatic ||
                   options_.graphics == GraphicsChoice::sixel || options_.graphics == GraphicsChoice::kitty;
  if (wantQuery && ask(cellAndDeviceQueries) && mayAskKittyNow()) {
    kittyAsked_ = true;
    ask(kittyQuery);
  }
  settle();
  // A terminal too small for any screen holds the program from the start.
  tooSmall_ = size.columns < fewestColumns || size.rows < fewestRows;
  hold(tooSmall_);
}

bool TermApp::mayAskKittyNow() const {
  return !kittyAsked_ && options_.graphics == GraphicsChoice::automatic &&
         mayAskKitty(kind_, capabilities_.deviceClass);
}

// A reply that came after the wait (a slow link, a busy machine) still
// counts: the kitty query goes out if it now may, and the chart is drawn
// the better way once the terminal has said it can.
void TermApp::takeReply(const std::string& reply) {
  if (readReply(reply, capabilities_) && mayAskKittyNow()) {
    kittyAsked_ = true;
    terminal_.write(kittyQuery);
  }
  settle();
}

// How the chart is drawn, from the option and the answers so far; the view
// is made again when that changes.
void TermApp::settle() {
  GraphicsChoice graphics = options_.graphics;
  if (graphics == GraphicsChoice::automatic)
    graphics = capabilities_.kitty   ? GraphicsChoice::kitty
               : capabilities_.sixel ? GraphicsChoice::sixel
                                     : GraphicsChoice::text;
  // Behind tmux or screen every kitty string would become a title.
  if (graphics == GraphicsChoice::kitty && kind_.multiplexer) graphics = GraphicsChoice::text;
  if (graphics == GraphicsChoice::kitty) capabilities_.colours = ColourDepth::direct;
  ViewSettings settings{graphics, capabilities_, kind_.doubleWidthLines};
  if (view_ && graphics == graphics_ && settings.capabilities.cellWidth == settled_.capabilities.cellWidth &&
      settings.capabilities.cellHeight == settled_.capabilities.cellHeight &&
      settings.capabilities.colours == settled_.capabilities.colours)
    return;
  graphics_ = graphics;
  settled_ = settings;
  view_.emplace(settings);
  resized_ = true;
  dirty_ = true;
}

int TermApp::run() {
  probe();
  runner_.emplace(
      console_, [this] { wake(); },
      [this](const std::string& why) {
        // The process ends without the program's thread: the terminal as it
        // was first, then one line that stays readable.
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
    redrawAll();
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

// The terminal was resized or drawn over: the next frame starts afresh.
void TermApp::redrawAll() {
  resized_ = true;
  dirty_ = true;
}

void TermApp::handleInput(const std::vector<TermInput>& inputs) {
  for (const auto& input : inputs) {
    if (input.kind == TermInput::Kind::character && input.ctrl && !input.alt && input.character == U'z') {
      // Ctrl+Z: what the terminal itself would do outside raw mode, to the
      // whole job; this process stops in its loop (suspend()). Also while
      // the notice of a terminal too small shows.
      ::kill(0, SIGTSTP);
      continue;
    }
    if (tooSmall_ && (input.kind == TermInput::Kind::character || input.kind == TermInput::Kind::named)) {
      // Unseen, a key would run the program blind: the notice counts it.
      ++ignoredKeys_;
      dirty_ = true;
      continue;
    }
    switch (input.kind) {
      case TermInput::Kind::breakKey:
        way_.close();
        dirty_ = true;
        console_.pressBreak();
        if (tooSmall_) {
          breakWhileSmall_ = true;
          hold(false);
        }
        break;
      case TermInput::Kind::quit:
        quit_ = true;
        console_.requestClose();
        return;
      case TermInput::Kind::reply:
        takeReply(input.name);
        break;
      default:
        if (way_.key(input))
          dirty_ = true;
        else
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
  uint8_t byte = 0;
  if (!codePointToCp437(input.character, byte)) return;
  // A terminal sends "A", not Shift with "a": the shift the US layout needs.
  if (auto us = usKeyOf(byte)) shift.shift = shift.shift || us->shifted;
  console_.press(NamedKey::typed(byte, shift));
}

void TermApp::takeFrame(Clock::time_point now) {
  console_.step(sinceStart(now), framePeriod);
  if (console_.shownSerial() == shownSerial_) return;
  shownSerial_ = console_.shownSerial();
  dirty_ = true;
}

std::chrono::microseconds TermApp::sinceStart(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(now - started_);
}

int TermApp::timeoutMs(Clock::time_point now) const {
  Clock::time_point next = Clock::time_point::max();
  if (auto wake = console_.nextWake(sinceStart(now), framePeriod)) next = std::min(next, started_ + *wake);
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
    view_->clear(out);
  }
  // The console's frame for this blink phase: the picture as the monitor
  // shows it, and the mark that it has been drawn.
  Console::Frame frame = console_.frame(sinceStart(now));
  WayCells way = way_.cells(console_.shownSerial(), console_.shown(), size);
  if (way.layout == WayLayout::cover)
    view_->drawCells(way.grid, out);
  else
    view_->draw(console_.shown(), frame.image, blinkVisible_, size, ignoredKeys_, out, way.grid);
  // While the notice of a window too small shows, the program waits and
  // keys are ignored; a Break lets it go on to its end.
  tooSmall_ = view_->tooSmall();
  if (!tooSmall_) {
    ignoredKeys_ = 0;
    breakWhileSmall_ = false;
  }
  // The program waits, too, behind the table of its way.
  hold((tooSmall_ && !breakWhileSmall_) || way.layout == WayLayout::cover);
}

void TermApp::hold(bool held) {
  {
    std::lock_guard lock(holdMutex_);
    if (held_.load() == held) return;
    held_.store(held);
  }
  holdChanged_.notify_all();
}

void TermApp::waitWhileHeld() {
  if (!held_.load(std::memory_order_acquire)) return;
  std::unique_lock lock(holdMutex_);
  // A close asked for elsewhere (a signal, the terminal gone) lets it go.
  while (held_.load() && !console_.closeRequested())
    holdChanged_.wait_for(lock, std::chrono::milliseconds(100));
}

uint32_t TermApp::programRuns() {
  waitWhileHeld();
  return holdCheckWrites;
}

bool TermApp::holdForFrame() {
  waitWhileHeld();
  return false;
}
