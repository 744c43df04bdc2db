#include "term/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {
// Alternate screen, cursor hidden, no automatic wrap (so the last cell of
// the last row can be written without scrolling), colours reset.
constexpr char enterBytes[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Colours reset, the terminal's own cursor shape, wrap on, the cursor
// shown, the normal screen.
constexpr char leaveBytes[] = "\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

// What a fatal signal's handler needs to put the terminal back.
struct Saved {
  struct termios modes {};
  struct termios raw {};
  int input = -1;
  int output = -1;
};
Saved saved;
std::atomic<bool> modesChanged{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void writeRaw(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}
}  // namespace

void restoreTerminalFromSignal() {
  if (!modesChanged.exchange(false)) return;
  int saved_errno = errno;
  writeRaw(saved.output, leaveBytes, sizeof leaveBytes - 1);
  ::tcsetattr(saved.input, TCSADRAIN, &saved.modes);
  errno = saved_errno;
}

Result<void> Terminal::enter() {
  struct termios modes {};
  if (::tcgetattr(input_, &modes) != 0)
    return Failure{std::string("cannot read the terminal's modes: ") + std::strerror(errno)};
  saved.modes = modes;
  saved.input = input_;
  saved.output = output_;
  // Every key as it is typed, unechoed; Ctrl+C, Ctrl+\ and Ctrl+Z are keys
  // too, and output goes out as written.
  struct termios& raw = saved.raw;
  raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  modesChanged.store(true);
  if (::tcsetattr(input_, TCSADRAIN, &raw) != 0) {
    modesChanged.store(false);
    return Failure{std::string("cannot set the terminal's modes: ") + std::strerror(errno)};
  }
  entered_ = true;
  if (!write(enterBytes)) {
    Failure why{failure_};
    leave();
    return why;
  }
  return {};
}

void Terminal::leave() {
  if (!entered_) return;
  entered_ = false;
  if (!modesChanged.exchange(false)) return;
  // A terminal whose other end has gone says so here, if not before.
  write(leaveBytes);
  ::tcsetattr(input_, TCSADRAIN, &saved.modes);
}

void Terminal::reenter() {
  if (!entered_ || failed_) return;
  modesChanged.store(true);
  ::tcsetattr(input_, TCSADRAIN, &saved.raw);
  write(enterBytes);
}

void Terminal::lose(const std::string& message) {
  if (lost_.empty()) lost_ = message;
}

bool Terminal::write(std::string_view bytes) {
  if (failed_) return false;
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    ssize_t written = ::write(output_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal held by flow control: wait for room.
      ::usleep(1000);
      continue;
    }
    if (written <= 0) {
      failed_ = true;
      failure_ = std::string("cannot write to the terminal: ") + std::strerror(written < 0 ? errno : EIO);
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

TerminalSize Terminal::size() const {
  TerminalSize size;
  struct winsize window {};
  if (::ioctl(output_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
    if (window.ws_xpixel > 0 && window.ws_ypixel > 0) {
      size.cellWidth = window.ws_xpixel / window.ws_col;
      size.cellHeight = window.ws_ypixel / window.ws_row;
    }
  }
  return size;
}
