#include "web/WebSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ScreenText.h"
#include "frontend/StudyReport.h"
#include "study/Dice.h"
#include "study/ThrowCounts.h"
#include "web/WebKeys.h"

namespace {
// How long the program may work before the browser gets its thread back:
// well inside a frame, and far below the 50 ms that makes a page feel stuck.
constexpr double sliceMs = 10;
constexpr double startingSliceMs = 1;
// Looking at the clock costs a call out of the module: the program is asked
// about once every quarter to whole millisecond, the number of writes between
// adapting to how fast it writes.
constexpr double checkAtLeastMs = 0.25;
constexpr double checkAtMostMs = 1;
constexpr uint32_t longestStride = 1 << 16;
constexpr uint32_t firstStride = 64;
// A worker's block of a long study, about 2 ms of its lanes. A stretch
// gives each worker many, taken as they finish, so that a worker slowed by
// the machine's other work holds the others up less; it ends at the next
// frame or event (at a hidden page's, by its size), with the blocks given
// out by then.
constexpr uint64_t simdBlockThrows = uint64_t{1} << 21;
constexpr uint64_t plainBlockThrows = uint64_t{1} << 20;
constexpr uint64_t blocksAWorker = 16;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The count as the program reads it back: a whole number in its digits,
// anything else in the nine digits that give the same single.
std::string countText(float count) {
  char text[48];
  const double value = count;
  if (std::floor(value) == value && std::fabs(value) < 9007199254740992.0)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string numbersJson(const StudyNumbers& numbers) {
  return "{\n" + studyJson(reportOf(numbers)) + ",\n  \"count\": \"" + countText(numbers.throwCount) +
         "\"\n}\n";
}

// The machine of the address: ?arithmetic= wins over any 87.
MachineOptions machineOf(const WebOptions& options) {
  MachineOptions machine = options;
  if (options.arithmetic) applyArithmetic(machine.environment, *options.arithmetic);
  return machine;
}

std::chrono::microseconds pageTime() {
  return std::chrono::microseconds(static_cast<int64_t>(page::now() * 1000));
}

// The cursor as the renderer draws it: the pixels it changes, all of one
// colour, inside its cell.
std::optional<page::Cursor> cursorOf(const DisplayPicture& picture) {
  if (!picture.textMode() || !picture.hardwareCursorVisible()) return std::nullopt;
  RgbImage with = renderPicture(picture, true, true);
  RgbImage without = renderPicture(picture, true, false);
  int left = with.width;
  int right = -1;
  int top = with.height;
  int bottom = -1;
  Rgb colour;
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      auto at = static_cast<size_t>(y * with.width + x);
      if (with.pixels[at] == without.pixels[at]) continue;
      colour = with.pixels[at];
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return page::Cursor{left, top, right - left + 1, bottom - top + 1, colour};
}
}  // namespace

WebSession::WebSession(const WebOptions& options)
    : console_(machineOf(options), *this, EndHold::everyEnd), keys_(options.keys) {
  console_.leaveCursorToFrontEnd();
  console_.playSound();
}

void WebSession::runForever() {
  nextKey_ = keys_.next();
  for (;;) {
    page::showSpeed(console_.speedText());
    stride_ = firstStride;
    lastCheck_ = 0;
    longestRun_ = 0;
    counts_ = CountsLog();
    csv_ = CountsLog::header();
    numbersSent_ = false;
    numbersShown_.reset();
    lastYield_ = page::now();
    console_.run();
    holdUntilRestart();
    // The address's keys start the first run only; a restart is the user's.
    keys_ = CheckedKeyScript();
    nextKey_.reset();
    console_.restart();
  }
}

void WebSession::holdUntilRestart() {
  page::discardEvents();
  for (;;) {
    if (takeEvents()) return;
    sleep(page::State::ended);
  }
}

bool WebSession::programWaits(bool blocking) {
  VirtualPc& pc = console_.pc();
  if (scripting()) {
    takeEvents();
    if (!pc.keyboard.hasKey() && !pc.closeRequested.load()) {
      pc.keyboard.press(nextKey_->key, nextKey_->shift);
      nextKey_ = keys_.next();
    }
    return true;
  }
  uint64_t seen = presses_;
  for (;;) {
    takeEvents();
    if (presses_ != seen || pc.keyboard.hasKey() || pc.closeRequested.load()) break;
    // A poll at the again prompt finds nothing new until the user acts, so
    // it sleeps as a blocking read does.
    sleep(page::State::waiting);
    if (!blocking) {
      takeEvents();
      break;
    }
  }
  return true;
}

void WebSession::programEnding(EndReason /*reason*/) {
  csv_ += counts_.programEnding();
  present();
}

void WebSession::throwsEnded() {
  startingWorkers_ = false;
  csv_ += counts_.throwsEnded();
}

uint32_t WebSession::programRuns() {
  double now = page::now();
  double since = now - lastCheck_;
  lastCheck_ = now;
  if (since < checkAtLeastMs && stride_ < longestStride)
    stride_ *= 2;
  else if (since > checkAtMostMs && stride_ > 1)
    stride_ /= 2;
  // Starting workers needs the page's thread for a moment many times over:
  // shorter slices start them sooner.
  if (now - lastYield_ >= (startingWorkers_ ? startingSliceMs : sliceMs)) {
    takeEvents();
    giveBack(page::State::running, false);
    lastCheck_ = page::now();
  }
  return stride_;
}

uint64_t WebSession::blockThrows() { return lanesRun(Lanes::simd128) ? simdBlockThrows : plainBlockThrows; }

// Two blocks at least: fewer throws are counted here as fast. The workers
// start at the first study with that many throws left, and count from when
// they are ready; the program counts meanwhile.
Host::ThrowStretch WebSession::throwStretch(uint64_t throwsLeft) {
  const uint64_t block = blockThrows();
  if (throwsLeft < 2 * block) return {};
  workers_ = page::counterWorkers();
  startingWorkers_ = workers_ < 0;
  if (workers_ < 2) return {};
  return {2 * block, static_cast<uint64_t>(workers_) * blocksAWorker * block};
}

uint64_t WebSession::countThrows(uint32_t seed, uint64_t throws, uint64_t* counts) {
  const uint64_t block = blockThrows();
  const std::vector<ThrowBlock> blocks =
      throwBlocks(seed, throws, static_cast<int>((throws + block - 1) / block));
  page::countInWorkers(blocks);
  // While they count: a frame due shows the screen as the last stretch left
  // it, and the browser has its thread.
  if (page::frameDue()) present();
  noteRun();
  uint64_t added[13] = {};
  std::vector<uint32_t> seedsAfter;
  const size_t counted = page::awaitCounts(blocks.size(), added, seedsAfter);
  lastYield_ = page::now();
  // A Break pressed meanwhile ends the study at the last throw counted.
  takeEvents();
  // Each block must end where the next one starts, the last where the
  // stretch ends.
  uint64_t throwsCounted = 0;
  for (size_t i = 0; i < counted; ++i) {
    const uint32_t next = i + 1 < blocks.size() ? blocks[i + 1].seed : seedSteps(2 * throws)(seed);
    if (seedsAfter[i] != next) return 0;
    throwsCounted += blocks[i].throws;
  }
  for (int k = 2; k <= 12; ++k) counts[k] += added[k];
  return throwsCounted;
}

bool WebSession::holdForFrame() {
  takeEvents();
  giveBack(page::State::running, true);
  return true;
}

void WebSession::standardError(const std::string& line) { page::consoleError(line); }

void WebSession::sleep(page::State state) {
  present();
  double timeout = -1;
  if (auto edge = console_.nextBlinkEdge(pageTime()))
    timeout = static_cast<double>(edge->count()) / 1000 - page::now() + 1;
  noteRun();
  page::waitForEvent(state, timeout);
  lastYield_ = page::now();
}

void WebSession::giveBack(page::State state, bool untilFrame) {
  // A frame shows only the last picture drawn before it.
  if (untilFrame || page::frameDue()) present();
  noteRun();
  if (untilFrame) {
    page::waitForFrame(state);
  } else {
    page::showState(state);
    page::yieldBriefly();
  }
  lastYield_ = page::now();
}

void WebSession::noteRun() {
  double ran = page::now() - lastYield_;
  if (ran > longestRun_) {
    longestRun_ = ran;
    page::reportLongestRun(longestRun_);
  }
}

bool WebSession::takeEvents() {
  bool restart = false;
  while (auto event = page::nextEvent()) {
    switch (event->kind) {
      case page::EventKind::key:
        if (console_.holding()) {
          restart = restart || webKeyLeavesEnd(event->key, event->repeat);
        } else if (scripting()) {
          // The address's keys are typed first, and alone.
        } else if (auto named = namedWebKey(event->key, event->modifiers)) {
          if (console_.press(*named)) ++presses_;
        }
        break;
      case page::EventKind::breakKey:
        if (console_.pressBreak()) ++presses_;
        break;
      case page::EventKind::slower:
      case page::EventKind::faster:
        if (event->kind == page::EventKind::slower)
          console_.slower();
        else
          console_.faster();
        page::showSpeed(console_.speedText());
        break;
      case page::EventKind::savePng:
        if (auto png = console_.snapshotPng()) page::savePng(*png);
        break;
      case page::EventKind::saveCsv:
        page::saveCsv(csv_);
        break;
      case page::EventKind::restart:
        restart = restart || console_.holding();
        break;
    }
  }
  Beep beep;
  while (console_.pc().speaker.takeBeep(beep)) page::beep(beep.frequency, beep.milliseconds);
  return restart;
}

void WebSession::show() {
  console_.showLivePicture();
  auto now = pageTime();
  if (!console_.frameChanged(now)) return;
  Console::Frame frame = console_.frame(now);
  page::draw(frame.image, frame.border, frame.blinkVisible);
  if (console_.shownSerial() == toldSerial_) return;
  // The cursor is the page's: it blinks without waking the program.
  page::showCursor(cursorOf(console_.shown()));
  // What the screen says, for a reader that cannot see the canvas.
  const DisplayPicture& picture = console_.shown();
  std::string text = joined(screenLines(picture));
  if (toldSerial_ == 0 || text != toldText_ || picture.textMode() != toldTextMode_)
    page::showText(picture.textMode(), text);
  toldSerial_ = console_.shownSerial();
  toldTextMode_ = picture.textMode();
  toldText_ = std::move(text);
}

void WebSession::present() {
  show();
  showNumbers();
}

void WebSession::showNumbers() {
  // Read between the program's statements, as everything here is.
  const std::optional<StudyNumbers> numbers = studyNumbers();
  if (numbersSent_ && numbers == numbersShown_) return;
  page::showNumbers(numbers ? numbersJson(*numbers) : "null");
  numbersSent_ = true;
  numbersShown_ = numbers;
}
