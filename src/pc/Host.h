#pragma once
#include <cstdint>
#include <string>

// Why the program gives the display back.
enum class EndReason { orderly, breakKey, closed, runTimeError, startUpCheck };

// The front end as the virtual PC sees it: the one way anything the program
// does reaches a window, a page or a runner. The machine takes its host when
// it is made. Every call below is made on the program's thread, in the
// middle of the program: none may throw, and none may touch more than the
// machine (VirtualPc) itself. The defaults suit a front end that runs the
// program on a thread of its own and watches it from another.
class Host {
 public:
  virtual ~Host() = default;

  // The program found the keyboard buffer empty and waits for a key
  // (blocking) or polls. Returns true when the host has answered (pressed
  // a key, asked to close, or let a poll find nothing); false lets the
  // keyboard wait itself, bounded, for a key from another thread.
  virtual bool programWaits(bool blocking);
  // The program is writing to the display; called once every so many
  // writes. Returns after how many more writes it wants the next call (at
  // least 1). A host on the page's one thread gives control back here.
  virtual uint32_t programRuns();
  // A slowed speed step would hold the program until the next frame.
  // Returns true having held it; false makes the machine sleep until the
  // next frame of a 60 Hz monitor.
  virtual bool holdForFrame();
  // A frame was published: Display::takeFrame now gives it. A window is
  // woken here; keep it short.
  virtual void framePublished();
  // A study's throws have run to the count asked for; its numbers are final.
  virtual void throwsEnded();
  // The program is about to give the display back (its last screen is
  // still in display.picture), or a start-up check has just shown its
  // message.
  virtual void programEnding(EndReason reason);
  // The program wrote a line (without its line end) to standard error; the
  // default writes it to the host's.
  virtual void standardError(const std::string& line);
};
