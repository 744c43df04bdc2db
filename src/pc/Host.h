#pragma once
#include <cstdint>
#include <string>

// Why the program gives the display back.
enum class EndReason { orderly, breakKey, closed, runTimeError, startUpCheck };

// What a front end hears of the program, one small interface a concern, so a
// front end takes up only the concerns it has. Every call is made on the
// program's thread, in the middle of the program: none may throw, and none
// may touch more than the machine (VirtualPc) itself.

// The program found the keyboard buffer empty and waits for a key (blocking)
// or polls. Returns true when the front end has answered (pressed a key,
// asked to close, or let a poll find nothing); false lets the keyboard wait
// itself, bounded, for a key from another thread.
class KeyWaits {
 public:
  virtual ~KeyWaits() = default;
  virtual bool programWaits(bool blocking) = 0;
};

// How the program shares its thread: a front end on the page's one thread
// gives control back here.
class ProgramPacing {
 public:
  virtual ~ProgramPacing() = default;
  // The program is writing to the display; called once every so many
  // writes. Returns after how many more writes it wants the next call (at
  // least 1).
  virtual uint32_t programRuns();
  // A slowed speed step would hold the program until the next frame.
  // Returns true having held it; false makes the machine sleep until the
  // next frame of a 60 Hz monitor.
  virtual bool holdForFrame();
};

// A frame was published: Display::takeFrame now gives it. A window is woken
// here; keep it short.
class FrameWake {
 public:
  virtual ~FrameWake() = default;
  virtual void framePublished() = 0;
};

// The program's course: a study's throws ended, the program ends.
class ProgramEvents {
 public:
  virtual ~ProgramEvents() = default;
  // A study's throws have run to the count asked for; its numbers are final.
  virtual void throwsEnded();
  // The program is about to give the display back (its last screen is
  // still in display.picture), or a start-up check has just shown its
  // message.
  virtual void programEnding(EndReason reason);
};

// The program wrote a line (without its line end) to standard error.
class ErrorLines {
 public:
  virtual ~ErrorLines() = default;
  virtual void standardError(const std::string& line) = 0;
};

// The front end as the virtual PC sees it: the one way anything the program
// does reaches a window, a page or a runner, a handler a concern. The machine
// takes a copy when it is made; each handler given must outlive it. A
// concern left empty has the default that suits a front end that runs the
// program on a thread of its own and watches it from another: the keyboard
// waits itself, the program runs unasked, frames wake no one, and standard
// error is the process's own.
struct Host {
  KeyWaits* keys = nullptr;
  ProgramPacing* pacing = nullptr;
  FrameWake* frames = nullptr;
  ProgramEvents* events = nullptr;
  ErrorLines* errors = nullptr;

  bool programWaits(bool blocking) const { return keys != nullptr && keys->programWaits(blocking); }
  uint32_t programRuns() const;
  bool holdForFrame() const { return pacing != nullptr && pacing->holdForFrame(); }
  void framePublished() const {
    if (frames != nullptr) frames->framePublished();
  }
  void throwsEnded() const {
    if (events != nullptr) events->throwsEnded();
  }
  void programEnding(EndReason reason) const {
    if (events != nullptr) events->programEnding(reason);
  }
  void standardError(const std::string& line) const;
};
