#pragma once
#include <cstdint>
#include <vector>

// How one pixel of the window takes its colour along one axis: a blend of
// two neighbouring pixels of the PC's picture, `weight` 256ths of the second.
struct ScaleTap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// The taps for showing `sources` pixels on `outputs`: scaled up by the
// whole factor that reaches at least the output size (nearest-neighbour),
// then linearly down to the exact size, so the picture stays sharp and only
// the seams between the PC's pixels blend.
std::vector<ScaleTap> scaleTaps(int sources, int outputs);
