// dicestudy-headless: the whole program on the virtual PC with no window.
#include <cstdio>
#include <string>

#include "frontend/HeadlessRun.h"

extern char** environ;

int main(int argc, char** argv) {
  std::string error;
  auto options = parseHeadlessOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "dicestudy-headless: %s\n", error.c_str());
    return 2;
  }
  for (char** entry = environ; *entry != nullptr; ++entry) options->environment.emplace_back(*entry);
  HeadlessRun run(*options);
  int status = run.run();
  if (!run.snapshotErrors().empty()) {
    std::fprintf(stderr, "dicestudy-headless: %s\n", run.snapshotErrors().front().c_str());
    return 1;
  }
  return status;
}
