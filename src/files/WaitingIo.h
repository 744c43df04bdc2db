#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/CountsFile.h"

// Files that can keep a run waiting without end: a FIFO whose other end is
// not open yet, a pipe nobody empties, a writer that never closes. Every such
// wait here watches `stop` as well, a descriptor that turns readable when the
// run is to end (-1: none); a wait it cuts short fails with ECANCELED.

// open(2) of path with flags and O_NONBLOCK, which the descriptor keeps;
// for writing, waits while the path is a FIFO with no reader. The
// descriptor, or -1 with errno.
int openWaiting(const std::string& path, int flags, int stop);
// read(2) once fd has bytes or has reached its end (a FIFO's reader waits
// for its writer): the count, 0 at the end, or -1 with errno.
long readWaiting(int fd, char* buffer, size_t size, int stop);
// All of bytes to fd, as room comes; once `stop` is readable, waits at most
// `grace` more. Pieces of up to PIPE_BUF bytes, each written once poll(2)
// has found room, so a text that short goes into a pipe whole or not at
// all. True when all is written; false with errno.
bool writeWaiting(int fd, std::string_view bytes, int stop, std::chrono::milliseconds grace);

// How long a stopped run still waits for a slow reader of its counts.
constexpr std::chrono::milliseconds stoppedOutputGrace{1000};
// The counts file through these calls.
std::unique_ptr<CountsStream> waitingCountsStream(int stop);
