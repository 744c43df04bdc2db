#include "pc/Host.h"

#include <cstdio>
#include <limits>

bool Host::programWaits(bool /*blocking*/) { return false; }

// Never asked again within any run: the countdown costs one decrement a write.
uint32_t Host::programRuns() { return std::numeric_limits<uint32_t>::max(); }

bool Host::holdForFrame() { return false; }

void Host::framePublished() {}

void Host::throwsEnded() {}

void Host::programEnding(EndReason /*reason*/) {}

void Host::standardError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}
