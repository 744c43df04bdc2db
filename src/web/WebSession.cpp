#include "web/WebSession.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frontend/PalettePng.h"
#include "frontend/ScreenText.h"
#include "frontend/StudyReport.h"
#include "study/Driver.h"
#include "study/Lifecycle.h"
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
// Blinking characters and the cursor: 1.875 blinks a second, as the adapter
// counts them in frames, so the phase turns every 4/15 s.
constexpr double blinkPhaseMs = 4000.0 / 15;

bool blinkVisibleAt(double ms) { return static_cast<int64_t>(ms / blinkPhaseMs) % 2 == 0; }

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

bool loneModifier(const std::string& key) {
  return key == "Control" || key == "Shift" || key == "Alt" || key == "AltGraph" || key == "Meta" ||
         key == "CapsLock" || key == "NumLock" || key == "OS";
}
}  // namespace

WebSession::WebSession(const WebOptions& options, SpeedControl& speed)
    : speed_(speed), keys_(options.keys), nextKey_(keys_.next()) {
  pc_.display.picture.adapter = options.adapter;
  pc_.display.setMode(static_cast<uint8_t>(options.mode));
  pc_.display.picture.egaPaletteStandard = true;
  if (options.ticks) pc_.clock.standStill(*options.ticks);
  if (options.arithmetic) applyArithmetic(pc_.dos.environment, *options.arithmetic);
  pc_.display.setThrottle(speed_.writesPerFrame());
  pc_.display.setIdleHost(this);
  pc_.keyboard.setSource(this);
  pc_.speaker.setPlayed(true);
  pc_.dos.standardErrorSink = [](const std::string& line) { page::consoleError(line); };
  pc_.observer = this;
  page::showSpeed(speed_.describe());
}

int WebSession::run() {
  lastYield_ = page::now();
  return startUp(pc_, dicestudyProgram());
}

void WebSession::holdUntilRestart() {
  page::discardEvents();
  for (;;) {
    if (takeEvents()) return;
    sleep(page::State::ended);
  }
}

void WebSession::programWaits(bool blocking) {
  if (scripting()) {
    takeEvents();
    if (!pc_.keyboard.hasKey() && !pc_.closeRequested.load()) {
      pc_.keyboard.press(nextKey_->key, nextKey_->shift);
      nextKey_ = keys_.next();
    }
    return;
  }
  uint64_t seen = presses_;
  for (;;) {
    takeEvents();
    if (presses_ != seen || pc_.keyboard.hasKey() || pc_.closeRequested.load()) break;
    // A poll at the again prompt finds nothing new until the user acts, so
    // it sleeps as a blocking read does.
    sleep(page::State::waiting);
    if (!blocking) {
      takeEvents();
      break;
    }
  }
}

void WebSession::programEnding(EndReason /*reason*/) {
  csv_ += counts_.programEnding();
  held_ = pc_.display.picture;
  present();
}

void WebSession::throwsEnded() { csv_ += counts_.throwsEnded(); }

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

void WebSession::holdUntilFrame() {
  takeEvents();
  giveBack(page::State::running, true);
}

void WebSession::sleep(page::State state) {
  present();
  if (!drawnBlinks_) {
    const DisplayPicture& picture = *drawn_;
    drawnBlinks_ = renderPicture(picture, true, true).pixels != renderPicture(picture, false, true).pixels;
  }
  double timeout = -1;
  if (*drawnBlinks_) {
    double now = page::now();
    timeout = (std::floor(now / blinkPhaseMs) + 1) * blinkPhaseMs - now + 1;
  }
  double ran = page::now() - lastYield_;
  if (ran > longestRun_) {
    longestRun_ = ran;
    page::reportLongestRun(longestRun_);
  }
  page::waitForEvent(state, timeout);
  lastYield_ = page::now();
}

void WebSession::giveBack(page::State state, bool untilFrame) {
  // A frame shows only the last picture drawn before it.
  if (untilFrame || page::frameDue()) present();
  double ran = page::now() - lastYield_;
  if (ran > longestRun_) {
    longestRun_ = ran;
    page::reportLongestRun(longestRun_);
  }
  if (untilFrame) {
    page::waitForFrame(state);
  } else {
    page::showState(state);
    page::yieldBriefly();
  }
  lastYield_ = page::now();
}

bool WebSession::takeEvents() {
  bool restart = false;
  while (auto event = page::nextEvent()) {
    switch (event->kind) {
      case page::EventKind::key:
        if (held_) {
          restart = restart || (!event->repeat && !loneModifier(event->key));
        } else if (scripting()) {
          // The address's keys are typed first, and alone.
        } else if (auto press = pcKeyForWebKey(event->key, event->modifiers)) {
          pc_.keyboard.press(press->key, press->shift);
          ++presses_;
        }
        break;
      case page::EventKind::breakKey:
        if (!held_) {
          pc_.keyboard.press({0, 0x46}, {true, false, false});
          ++presses_;
        }
        break;
      case page::EventKind::slower:
      case page::EventKind::faster:
        if (event->kind == page::EventKind::slower)
          speed_.slower();
        else
          speed_.faster();
        pc_.display.setThrottle(speed_.writesPerFrame());
        page::showSpeed(speed_.describe());
        break;
      case page::EventKind::savePng:
        // The same picture as a snapshot of the headless program: no cursor,
        // blinking characters shown.
        if (std::string png; encodeScreenPng(held_ ? *held_ : pc_.display.picture, png)) page::savePng(png);
        break;
      case page::EventKind::saveCsv:
        page::saveCsv(csv_);
        break;
      case page::EventKind::restart:
        restart = restart || held_.has_value();
        break;
    }
  }
  Beep beep;
  while (pc_.speaker.takeBeep(beep)) page::beep(beep.frequency, beep.milliseconds);
  return restart;
}

void WebSession::show() {
  const DisplayPicture& picture = held_ ? *held_ : pc_.display.picture;
  bool blinkVisible = blinkVisibleAt(page::now());
  bool changed = !drawn_ || !(*drawn_ == picture);
  if (!changed && blinkVisible == drawnBlink_) return;
  page::draw(renderPicture(picture, blinkVisible, true), pcColour(picture.border), blinkVisible);
  if (changed) {
    std::string text = joined(screenLines(picture));
    if (!drawn_ || text != drawnText_ || drawn_->textMode() != picture.textMode())
      page::showText(picture.textMode(), text);
    drawn_ = picture;
    drawnText_ = std::move(text);
    drawnBlinks_.reset();
  }
  drawnBlink_ = blinkVisible;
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
