// dicestudy-headless: the whole program on the virtual PC with no window.
#include <cstdio>
#include <filesystem>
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
  if (options->showHelp || options->showVersion) {
    std::string text = options->showHelp ? headlessUsage() : headlessVersion();
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options->snapshots) {
    std::error_code code;
    std::filesystem::create_directories(*options->snapshots, code);
    if (code || !std::filesystem::is_directory(*options->snapshots)) {
      std::fprintf(stderr, "dicestudy-headless: --snapshots: cannot use the directory %s\n",
                   options->snapshots->c_str());
      return 2;
    }
  }
  for (char** entry = environ; *entry != nullptr; ++entry) options->environment.emplace_back(*entry);
  HeadlessRun run(*options);
  int status = run.run();
  if (!run.snapshotErrors().empty()) {
    std::fprintf(stderr, "dicestudy-headless: %s\n", run.snapshotErrors().front().c_str());
    return 1;
  }
  if (run.keysRanOut() && !options->keysGiven)
    std::fputs(
        "dicestudy-headless: no keys given (--keys or --keys-file), so the program ended at its first key "
        "wait; see --help\n",
        stderr);
  return status;
}
