#pragma once

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where a 4:3 monitor sits in a window: the visible tube (overscan, shown
// in the border colour) as large as fits, and the 200-line picture inside
// it at 7/8 of its width and height, both centred.
struct MonitorLayout {
  ScreenRect tube;
  ScreenRect picture;
};

MonitorLayout monitorLayout(int windowWidth, int windowHeight);
