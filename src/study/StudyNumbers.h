#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "study/Count.h"

// The study under way or last finished, as its own variables hold it: for
// the numbers shown beside the screen. Reading it changes nothing.
struct StudyNumbers {
  // Throws made so far, and how often each sum 2 to 12 came up: exact for
  // every count a study takes.
  Count throws = 0;
  std::array<Count, 13> counts{};
  // The clock reading the generator was seeded from, and the seed it gave.
  uint32_t seedTicks = 0;
  uint32_t seed = 0;
  // The throws ran to the count asked for (not stopped by Break or close).
  bool complete = false;
  // The count asked for, as the study holds it (a single).
  float throwCount = 0;
  // Which study of the run these are, from 1 (studyOfRun()).
  uint64_t study = 0;
  bool operator==(const StudyNumbers&) const = default;
};

// From the moment a study's throws begin until the next reset; nothing
// before. The throws are those the counts hold, so a reading between the
// statements of a throw (as a page's, while the throws run) adds up too.
std::optional<StudyNumbers> studyNumbers();
// The study of the run from its clear on (its title screen, its count, its
// chart), from 1; 0 before the first.
uint64_t studyOfRun();
