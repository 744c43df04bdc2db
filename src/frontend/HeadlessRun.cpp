#include "frontend/HeadlessRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frontend/Snapshot.h"
#include "runtime/Lifecycle.h"
#include "study/StudyState.h"

namespace {
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}
}  // namespace

std::optional<HeadlessOptions> parseHeadlessOptions(int argc, const char* const* argv, std::string& error) {
  HeadlessOptions options;
  bool modeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option.rfind("--", 0) != 0 || i + 1 >= argc) {
      error =
          (option.rfind("--", 0) == 0) ? option + " needs a value" : "unexpected argument '" + option + "'";
      return std::nullopt;
    }
    std::string value = argv[++i];
    uint64_t number = 0;
    if (option == "--keys") {
      auto keys = parseKeyScript(value, error);
      if (!keys) return std::nullopt;
      options.keys = *keys;
    } else if (option == "--ticks") {
      if (!parseUnsigned(value, 0xFFFFFFFFu, number)) {
        error = "--ticks takes a whole number of ticks from 0 to 4294967295, not '" + value + "'";
        return std::nullopt;
      }
      options.ticks = static_cast<uint32_t>(number);
    } else if (option == "--mode") {
      if (!parseUnsigned(value, 7, number)) {
        error = "--mode takes a video mode from 0 to 7, not '" + value + "'";
        return std::nullopt;
      }
      options.mode = static_cast<int>(number);
      modeGiven = true;
    } else if (option == "--adapter") {
      if (!parseAdapterKind(value, options.adapter)) {
        error = "--adapter takes cga, ega, vga or mda, not '" + value + "'";
        return std::nullopt;
      }
    } else if (option == "--dos") {
      size_t dot = value.find('.');
      uint64_t major = 0;
      uint64_t minor = 0;
      if (dot == std::string::npos || !parseUnsigned(value.substr(0, dot), 255, major) ||
          !parseUnsigned(value.substr(dot + 1), 99, minor)) {
        error = "--dos takes a version MAJOR.MINOR such as 5.0, not '" + value + "'";
        return std::nullopt;
      }
      options.dosMajor = static_cast<uint8_t>(major);
      options.dosMinor = static_cast<uint8_t>(minor);
    } else if (option == "--memory") {
      if (!parseUnsigned(value, 1048576, number)) {
        error = "--memory takes the free memory in KiB from 0 to 1048576, not '" + value + "'";
        return std::nullopt;
      }
      options.memoryKiB = static_cast<uint32_t>(number);
    } else if (option == "--snapshots") {
      if (value.empty()) {
        error = "--snapshots needs a directory";
        return std::nullopt;
      }
      options.snapshots = value;
    } else {
      error = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (!modeGiven) options.mode = options.adapter == AdapterKind::mda ? 7 : 3;
  if (!adapterCanShow(options.adapter, options.mode)) {
    error = "--mode " + std::to_string(options.mode) + " cannot be shown on this adapter";
    return std::nullopt;
  }
  if (options.snapshots) {
    std::error_code code;
    std::filesystem::create_directories(*options.snapshots, code);
    if (code || !std::filesystem::is_directory(*options.snapshots)) {
      error = "--snapshots: cannot use the directory " + *options.snapshots;
      return std::nullopt;
    }
  }
  return options;
}

HeadlessRun::HeadlessRun(const HeadlessOptions& options) : options_(options) {
  pc_.display.picture.adapter = options.adapter;
  pc_.display.setMode(static_cast<uint8_t>(options.mode));
  pc_.display.picture.egaPaletteStandard = true;
  if (options.ticks) pc_.clock.standStill(*options.ticks);
  pc_.dos.majorVersion = options.dosMajor;
  pc_.dos.minorVersion = options.dosMinor;
  pc_.dos.freeMemoryKiB = options.memoryKiB;
  pc_.dos.environment = options.environment;
  pc_.keyboard.setSource(this);
  pc_.observer = this;
}

int HeadlessRun::run() { return run(dicestudyProgram()); }

int HeadlessRun::run(const Program& program) { return startUp(pc_, program); }

void HeadlessRun::snapshot(const std::string& name) {
  if (!options_.snapshots) return;
  std::string error;
  if (!writeSnapshot(pc_.display.picture, *options_.snapshots, name, error)) errors_.push_back(error);
}

void HeadlessRun::programWaits(bool /*blocking*/) {
  ++waits_;
  char name[16];
  std::snprintf(name, sizeof name, "%03d", waits_);
  snapshot(name);
  if (options_.keepPictures) waitPictures.push_back(pc_.display.picture);
  if (next_ >= options_.keys.size()) {
    pc_.requestClose();
    return;
  }
  const ScriptedKey& key = options_.keys[next_++];
  pc_.keyboard.press(key.key, key.shift);
}

void HeadlessRun::programEnding(EndReason reason) {
  endReason = reason;
  if (options_.keepPictures) endPicture = pc_.display.picture;
  snapshot("end");
}
