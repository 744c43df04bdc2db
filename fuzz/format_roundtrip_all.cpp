// Prints and reads back binary32 patterns: all 2^32 of them by default, or a
// range, or every n-th one plus the edge cases. Exit status 1 on any failure.
//   format_roundtrip_all [--from X] [--to Y] [--step N] [--workers W]
//                        [--arithmetic software|coprocessor|both]
// The workers are processes, not threads: the table of powers of ten is
// behind one lock, and threads would spend their time waiting on it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RoundTrip.h"
#include "runtime/Working.h"

namespace {
// Both ends of the range are included. The fields are 64 bits wide so that the full count of 2^32
// patterns fits; 0 workers means one for each hardware thread.
struct Options {
  uint64_t from = 0;
  uint64_t to = 0xFFFFFFFFULL;
  uint64_t step = 1;
  unsigned workers = 0;
  std::string arithmetic = "both";
};

// Used twice: a worker fills its own, and the parent adds the reported counts into another.
struct Tally {
  uint64_t checked = 0;
  uint64_t failed = 0;
  std::vector<std::string> firstFailures;
};

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. Empty text or trailing
// characters are refused.
bool parseCount(const char* text, uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 0);
  return end != text && *end == '\0';
}

bool parseOptions(int argc, char** argv, Options& options) {
  // Options are read as name and value pairs. A last name without a value ends the loop unread,
  // and the test for an odd argc then refuses it.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    uint64_t value = 0;
    if (name == "--arithmetic") {
      options.arithmetic = argv[i + 1];
      continue;
    }
    if (!parseCount(argv[i + 1], value)) return false;
    if (name == "--from")
      options.from = value;
    else if (name == "--to")
      options.to = value;
    else if (name == "--step")
      options.step = value;
    else if (name == "--workers")
      options.workers = static_cast<unsigned>(value);
    else
      return false;
  }
  // runWorker relies on these limits: it divides by step, and to - from is unsigned and would wrap
  // if from were larger.
  return argc % 2 == 1 && options.step >= 1 && options.from <= options.to && options.to <= 0xFFFFFFFFULL &&
         (options.arithmetic == "both" || options.arithmetic == "software" ||
          options.arithmetic == "coprocessor");
}

// Both zeros, the subnormal and normal limits, and for every exponent the
// smallest, middle and largest significands.
std::vector<uint32_t> edgePatterns() {
  // Exponent 255 is left out below because it holds only infinities and NaNs.
  std::vector<uint32_t> patterns;
  for (uint32_t sign : {0U, 0x80000000U})
    for (uint32_t exponent = 0; exponent < 255; ++exponent)
      for (uint32_t significand : {0U, 1U, 2U, 0x400000U, 0x7FFFFEU, 0x7FFFFFU})
        patterns.push_back(sign | exponent << 23 | significand);
  // Near the powers of ten, where the printed digits change their count.
  for (float power = 1e-38F; power < 3e38F; power *= 10.0F) {
    uint32_t bits = 0;
    std::memcpy(&bits, &power, 4);
    // Next to each other as bits means next to each other as floats, so this covers seven values
    // on either side of the power. The power itself goes in twice.
    for (uint32_t delta = 0; delta < 8; ++delta) {
      patterns.push_back(bits + delta);
      patterns.push_back(bits - delta);
    }
  }
  return patterns;
}

void checkOne(uint32_t bits, Tally& tally) {
  // Infinities and NaNs are not counted as checked.
  if (!isFinitePattern(bits)) return;
  RoundTrip result = roundTrip(bits);
  ++tally.checked;
  if (result.same) return;
  ++tally.failed;
  // The cap keeps the report short however many patterns fail; tally.failed still counts them all.
  if (tally.firstFailures.size() < 20) tally.firstFailures.push_back(describe(bits, result));
}

// Worker `index` of `count` takes every count-th pattern; it reports through
// the pipe: "checked failed", then one line a failure.
[[noreturn]] void runWorker(const Options& options, unsigned index, unsigned count, int pipe) {
  Tally tally;
  uint64_t patterns = (options.to - options.from) / options.step + 1;
  // The workers' shares do not overlap and together cover the range. With 4 workers, from 100 and
  // step 10, worker 1 takes i = 1, 5, 9, which are the patterns 110, 150, 190.
  for (uint64_t i = index; i < patterns; i += count)
    checkOne(static_cast<uint32_t>(options.from + i * options.step), tally);
  // One worker alone adds the edge cases, so they are not repeated by the others. They are checked
  // even when they lie outside the range; with step 1 they are not added.
  if (index == 0 && options.step > 1)
    for (uint32_t bits : edgePatterns()) checkOne(bits, tally);
  std::string report = std::to_string(tally.checked) + " " + std::to_string(tally.failed) + "\n";
  for (const auto& line : tally.firstFailures) report += line + "\n";
  // write may accept only part of the report, so the rest is sent again from where it stopped.
  for (size_t at = 0; at < report.size();) {
    ssize_t written = write(pipe, report.data() + at, report.size() - at);
    // The nonzero status tells runPass not to count this worker's report.
    if (written <= 0) _exit(3);
    at += static_cast<size_t>(written);
  }
  // _exit skips the exit handlers and stdio buffers that the child inherited from the parent.
  _exit(0);
}

// Starts all workers first, so that they run side by side, then collects their reports in order. A
// false result means that a worker could not be started or gave no usable report, so the tally is
// incomplete.
bool runPass(const Options& options, Tally& tally) {
  unsigned count = options.workers != 0 ? options.workers : std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::pair<pid_t, int>> workers;
  // Leaves no buffered output for the forked children to inherit and print a second time.
  std::fflush(stdout);
  for (unsigned index = 0; index < count; ++index) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      close(ends[0]);
      runWorker(options, index, count, ends[1]);
    }
    // The read below sees the end of the report only when no process holds the write end. Closing
    // it before the next fork also keeps later workers from inheriting it.
    close(ends[1]);
    workers.emplace_back(pid, ends[0]);
  }
  bool allReported = true;
  for (auto [pid, from] : workers) {
    std::string report;
    char buffer[4096];
    // Read to the end before waitpid: a worker blocked on a full pipe could not exit, and both
    // sides would wait forever.
    for (ssize_t got; (got = read(from, buffer, sizeof buffer)) > 0;)
      report.append(buffer, static_cast<size_t>(got));
    close(from);
    int status = 0;
    waitpid(pid, &status, 0);
    unsigned long long checked = 0;
    unsigned long long failed = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "%llu %llu", &checked, &failed) != 2) {
      allReported = false;
      continue;
    }
    tally.checked += checked;
    tally.failed += failed;
    // `at` stands on the newline before the next failure line; the loop stops at the newline that
    // ends the report.
    for (size_t at = report.find('\n'); at != std::string::npos && at + 1 < report.size();) {
      size_t end = report.find('\n', at + 1);
      // The cap applies again across all workers, so the lines kept come from the earliest workers
      // that had failures.
      if (tally.firstFailures.size() < 20) tally.firstFailures.push_back(report.substr(at + 1, end - at - 1));
      at = end;
    }
  }
  return allReported;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--from X] [--to Y] [--step N] [--workers W] "
                 "[--arithmetic software|coprocessor|both]\n",
                 argv[0]);
    return 2;
  }
  bool anyFailed = false;
  for (bool coprocessor : {false, true}) {
    // Skips the pass that was not asked for; "both" matches neither name, so both passes run.
    if (options.arithmetic == (coprocessor ? "software" : "coprocessor")) continue;
    // A missing unit is reported but does not count as a failure.
    if (coprocessor && coprocessorArithmetic == nullptr) {
      std::printf("co-processor arithmetic: not on this host\n");
      continue;
    }
    // Chosen before runPass forks, so each worker starts with this choice in its copy of the
    // memory.
    useCoprocessor(coprocessor);
    Tally tally;
    bool allReported = runPass(options, tally);
    std::printf("%s arithmetic: %llu patterns checked, %llu did not read back\n",
                coprocessor ? "co-processor" : "software", static_cast<unsigned long long>(tally.checked),
                static_cast<unsigned long long>(tally.failed));
    for (const auto& line : tally.firstFailures) std::printf("  %s\n", line.c_str());
    if (!allReported) std::printf("  a worker crashed or did not report: its patterns are not all checked\n");
    // Patterns left unchecked by a lost worker fail the run just as a mismatch does.
    anyFailed = anyFailed || tally.failed != 0 || !allReported;
  }
  return anyFailed ? 1 : 0;
}
