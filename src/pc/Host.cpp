#include "pc/Host.h"

#include <cstdio>
#include <limits>

// Never asked again within any run: the countdown costs one decrement a write.
uint32_t ProgramPacing::programRuns() { return std::numeric_limits<uint32_t>::max(); }

bool ProgramPacing::holdForFrame() { return false; }

void ProgramEvents::throwsEnded() {}

void ProgramEvents::programEnding(EndReason /*reason*/) {}

uint32_t Host::programRuns() const {
  return pacing != nullptr ? pacing->programRuns() : std::numeric_limits<uint32_t>::max();
}

void Host::standardError(const std::string& line) const {
  if (errors != nullptr) {
    errors->standardError(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}
