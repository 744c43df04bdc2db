// dicestudy-headless: the whole program on the virtual PC with no window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/Printable.h"
#include "headless/HeadlessRun.h"
#include "headless/SignalStop.h"
#include "headless/SnapshotFiles.h"

extern char** environ;

namespace {
// One line on standard error, whatever bytes the message quotes.
void report(const std::string& message) {
  std::string line = "dicestudy-headless: " + printable(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// All of text to standard output; false with the system's reason if not.
bool writeStandardOutput(std::string_view text, int& reason) {
  while (!text.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      reason = errno;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // Made once the options are read; it outlives the stop, whose watcher
  // may close it.
  std::optional<HeadlessRun> run;
  // In place before anything is read or written, so a signal at any moment
  // ends the run in order and leaves no temporary file behind. It takes
  // SIGPIPE too, but not the one a write to a pipe whose reader has gone
  // brings: that write fails, and the run's status and snapshots stand.
  SignalStop stop;
  auto options = parseHeadlessOptions(argc, argv);
  // A signal while the key script was still coming: nothing was written.
  if (stop.received() != 0) return stop.exitStatus(0);
  if (!options) {
    report(options.error());
    return 2;
  }
  if (options->showHelp || options->showVersion) {
    int reason = 0;
    if (!writeStandardOutput(options->showHelp ? headlessUsage() : headlessVersion(), reason)) {
      report(std::string("cannot write to standard output: ") + std::strerror(reason));
      return 1;
    }
    return 0;
  }
  for (char** entry = environ; *entry != nullptr; ++entry) options->environment.emplace_back(*entry);
  bool keysGiven = options->keysGiven;
  auto snapshots = options->snapshots;
  run.emplace(std::move(*options), stop.descriptor());
  stop.closeOnStop(run->pc());
  if (snapshots) {
    if (auto prepared = prepareSnapshotFolder(*snapshots); !prepared) {
      report(prepared.error());
      return 2;
    }
  }
  // A counts file still waiting for its reader when a signal came is let
  // go: the run then ends at once, with its end snapshot.
  if (auto opened = run->openCounts(); !opened && stop.received() == 0) {
    report(opened.error());
    return 2;
  }
  int status = run->run();
  int signal = stop.received();
  if (!run->snapshotErrors().empty()) {
    report(run->snapshotErrors().front());
    return 1;
  }
  // Ended by a signal: the shell's usual status for it.
  if (signal != 0 && run->endReason() == EndReason::closed) return 128 + signal;
  if (run->keysRanOut() && !keysGiven)
    report("no keys given (--keys or --keys-file), so the program ended at its first key wait; see --help");
  return status;
}
