/*
 * Waits for files through poll(2) so that a stop descriptor can end the wait. Opening retries a
 * FIFO with growing pauses, reading gives up once stop is readable, and writing goes on for a
 * grace period. The stream class ties these calls to one descriptor and one stop, with standard
 * output as a case of its own. The stop is only polled here and its bytes are left unread, so it
 * stays readable for the next wait.
 */
#include "files/WaitingIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

namespace {
using Clock = std::chrono::steady_clock;

bool readable(int fd) {
  if (fd < 0) return false;
  struct pollfd one {
    fd, POLLIN, 0
  };
  // A timeout of 0 asks without waiting. Any event counts, so a stop whose other end has closed
  // (POLLHUP) ends the run too.
  return ::poll(&one, 1, 0) > 0 && one.revents != 0;
}

// Sleeps up to `ms`, waking early when stop turns readable; true if it did.
bool stoppedWithin(int stop, int ms) {
  struct pollfd one {
    stop, POLLIN, 0
  };
  // With no stop, a count of 0 descriptors makes poll(2) a plain sleep. A signal gives -1, which
  // reads as not stopped: the caller just tries again sooner.
  int ready = ::poll(&one, stop >= 0 ? 1 : 0, ms);
  return ready > 0 && one.revents != 0;
}

bool isFifo(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

class WaitingCountsStream : public CountsStream {
 public:
  explicit WaitingCountsStream(int stop) : stop_(stop) {}
  ~WaitingCountsStream() override {
    // Standard output belongs to the whole process, so it stays open for whatever is written
    // later.
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  }
  WaitingCountsStream(const WaitingCountsStream&) = delete;
  WaitingCountsStream& operator=(const WaitingCountsStream&) = delete;
  bool open(const std::string& path, int flags) override {
    fd_ = path == "-" ? STDOUT_FILENO : openWaiting(path, flags, stop_);
    return fd_ >= 0;
  }
  [[nodiscard]] int descriptor() const override { return fd_; }
  bool write(std::string_view text) override { return writeWaiting(fd_, text, stop_, stoppedOutputGrace); }
  void cutTo(uint64_t size) override {
    if (fd_ != STDOUT_FILENO) cutRegularFile(fd_, size);
  }

 private:
  int stop_;
  int fd_ = -1;
};
}  // namespace

int openWaiting(const std::string& path, int flags, int stop) {
  // Opened without waiting, a FIFO with no reader says ENXIO: try again
  // until one comes or the run is stopped.
  int pause = 1;
  for (;;) {
    if (readable(stop)) {
      errno = ECANCELED;
      return -1;
    }
    int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    // Only ENXIO from a FIFO opened for writing is worth another try; from another kind of file it
    // could come back without end, so it goes to the caller.
    if (fd >= 0 || errno != ENXIO || (flags & O_ACCMODE) == O_RDONLY || !isFifo(path)) return fd;
    if (stoppedWithin(stop, pause)) {
      errno = ECANCELED;
      return -1;
    }
    // The pauses run 1, 2, 4, 8, 16, 32, then 50 ms: quick for a reader about to come, cheap for
    // one that is late.
    pause = std::min(pause * 2, 50);
  }
}

long readWaiting(int fd, char* buffer, size_t size, int stop) {
  for (;;) {
    struct pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    int ready = ::poll(fds, stop >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Stop is looked at before the data, so a writer that never pauses cannot keep a stopped run
    // reading. Without a stop this entry is not polled and keeps its initial 0.
    if (fds[1].revents != 0) {
      errno = ECANCELED;
      return -1;
    }
    // POLLHUP: the writer has gone, and read() gives what is left, then 0;
    // POLLNVAL and POLLERR: read() says what is wrong.
    if (fds[0].revents == 0) continue;
    ssize_t count = ::read(fd, buffer, size);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return static_cast<long>(count);
  }
}

bool writeWaiting(int fd, std::string_view bytes, int stop, std::chrono::milliseconds grace) {
  std::optional<Clock::time_point> deadline;
  while (!bytes.empty()) {
    int timeout = -1;
    if (deadline) {
      // Rounded up, so 0.4 ms left waits 1 ms; rounded down it would be 0 and give up early.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) {
        errno = ECANCELED;
        return false;
      }
      timeout = static_cast<int>(left);
    }
    // Once stopped, the stop stays readable: only the file is watched then.
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {stop, POLLIN, 0}};
    int ready = ::poll(fds, stop >= 0 && !deadline ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (ready == 0) continue;
    // Room in the file comes before the stop: the grace starts only when the file has no room, and
    // later progress does not extend it.
    if (fds[0].revents != 0) {
      ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), size_t{PIPE_BUF}));
      if (written < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (fds[1].revents != 0) deadline = Clock::now() + grace;
  }
  return true;
}

std::unique_ptr<CountsStream> waitingCountsStream(int stop) {
  return std::make_unique<WaitingCountsStream>(stop);
}
