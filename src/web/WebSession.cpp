#include "web/WebSession.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/Cp437.h"
#include "frontend/JsonWriter.h"
#include "frontend/ScreenText.h"
#include "frontend/StudyReport.h"
#include "input/InputState.h"
#include "web/WebKeys.h"

namespace {
// How long the program may work before the browser gets its thread back:
// well inside a frame, and far below the 50 ms that makes a page feel stuck.
constexpr double sliceMs = 10;
// Looking at the clock costs a call out of the module: the program is asked
// about once every quarter to whole millisecond, the number of writes between
// adapting to how fast it writes.
constexpr double checkAtLeastMs = 0.25;
constexpr double checkAtMostMs = 1;
constexpr uint32_t longestStride = 1 << 16;
constexpr uint32_t firstStride = 64;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The line typed for the count, as the program took it, in UTF-8.
std::string typedLine() {
  std::string line;
  for (size_t at = 0; at < lineBuffer.length; ++at)
    line += cp437ToUtf8(static_cast<uint8_t>(lineBuffer.characters[at]));
  return line;
}

// A study is read from its throws' start to the next study, while no other
// line is typed: the line typed is still its count's.
// Its way there once its throws are over; never while they run. `serial`
// names the study among the page's, as the chart's text does.
std::string numbersJson(const StudyNumbers& numbers, bool over, uint64_t serial) {
  const StudyReport report = over ? finishedReportOf(numbers) : reportOf(numbers);
  JsonObject json;
  json.object("study", studyObject(report))
      .string("typed", typedLine())
      .number("serial", static_cast<long long>(serial));
  return json.text() + "\n";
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
    : console_(machineOf(options), {.keys = this, .pacing = this, .events = this, .errors = this},
               EndHold::everyEnd),
      keys_(options.keys) {
  console_.leaveCursorToFrontEnd();
  console_.playSound();
  console_.setSpeedStep(options.speed);
}

void WebSession::runForever() {
  nextKey_ = keys_.next();
  for (;;) {
    page::showSpeed(console_.speedText());
    stride_ = firstStride;
    lastCheck_ = 0;
    longestRun_ = 0;
    csv_ = CountsText();
    console_.logCountsTo(csv_);
    convergenceCsv_ = CountsText(StudyCsv::convergence);
    console_.logCountsTo(convergenceCsv_, StudyCsv::convergence);
    ending_ = false;
    numbersSent_ = false;
    numbersShown_.reset();
    lastYield_ = page::now();
    console_.run();
    holdEnd();
    studiesBefore_ += console_.study();
    // The address's keys start the first run only; a restart is the user's.
    keys_ = CheckedKeyScript();
    nextKey_.reset();
    console_.restart();
  }
}

void WebSession::holdEnd() {
  page::discardEvents();
  for (;;) {
    takeEvents();
    if (!console_.holding()) return;
    sleep(page::State::ended);
  }
}

bool WebSession::programWaits(bool blocking) {
  if (scripting()) {
    takeEvents();
    if (!console_.keyWaiting() && !console_.closeRequested()) {
      console_.press(*nextKey_);
      nextKey_ = keys_.next();
    }
    return true;
  }
  uint64_t seen = presses_;
  for (;;) {
    takeEvents();
    if (presses_ != seen || console_.keyWaiting() || console_.closeRequested()) break;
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
  ending_ = true;
  present();
}

uint32_t WebSession::programRuns() {
  double now = page::now();
  double since = now - lastCheck_;
  lastCheck_ = now;
  if (since < checkAtLeastMs && stride_ < longestStride)
    stride_ *= 2;
  else if (since > checkAtMostMs && stride_ > 1)
    stride_ /= 2;
  if (now - lastYield_ >= sliceMs) {
    takeEvents();
    giveBack(page::State::running, false);
    lastCheck_ = page::now();
  }
  return stride_;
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

void WebSession::takeEvents() {
  while (auto event = page::nextEvent()) {
    switch (event->kind) {
      case page::EventKind::key:
        if (console_.holding()) {
          if (webKeyLeavesEnd(event->key, event->repeat)) console_.leaveEnd();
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
      case page::EventKind::savePng4By3:
        if (auto png = console_.snapshotPng4By3()) page::savePng4By3(*png);
        break;
      case page::EventKind::saveCsv:
        page::saveCsv(csv_.text());
        break;
      case page::EventKind::saveConvergenceCsv:
        page::saveConvergenceCsv(convergenceCsv_.text());
        break;
      case page::EventKind::restart:
        if (console_.holding()) console_.leaveEnd();
        break;
    }
  }
  Beep beep;
  while (console_.takeBeep(beep)) page::beep(beep.frequency, beep.milliseconds);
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
  // The chart's count is the line the program took, not what the screen
  // showed of it: keys typed faster than the page draws start a study
  // whose count the screen never showed whole.
  // Keys typed with no pause may take the program from one study's chart
  // to the next one's between two looks: the study tells them apart.
  const uint64_t study = pageStudy();
  if (toldSerial_ == 0 || text != toldText_ || picture.textMode() != toldTextMode_ || study != toldStudy_)
    page::showText(picture.textMode(), text, picture.textMode() ? std::string() : typedLine(), study);
  toldSerial_ = console_.shownSerial();
  toldTextMode_ = picture.textMode();
  toldText_ = std::move(text);
  toldStudy_ = study;
}

void WebSession::present() {
  show();
  showNumbers();
}

void WebSession::showNumbers() {
  // Read between the program's statements, as everything here is.
  const std::optional<StudyNumbers> numbers = console_.numbers();
  const bool over = numbers && (numbers->complete || ending_);
  if (numbersSent_ && numbers == numbersShown_ && over == overShown_) return;
  page::showNumbers(numbers ? numbersJson(*numbers, over, studiesBefore_ + numbers->study) : "null");
  numbersSent_ = true;
  numbersShown_ = numbers;
  overShown_ = over;
}
