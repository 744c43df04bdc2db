/*
 * Places tube and picture in whole pixels: a 1000 by 600 window gets an 800 by 600 tube at x 100
 * and a 700 by 525 picture at (150, 37).
 */
#include "window/MonitorLayout.h"

#include <algorithm>

MonitorLayout monitorLayout(int windowWidth, int windowHeight) {
  MonitorLayout layout;
  int width = std::min(windowWidth, windowHeight * 4 / 3);
  int height = width * 3 / 4;
  layout.tube = {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
  int pictureWidth = width * 7 / 8;
  int pictureHeight = height * 7 / 8;
  layout.picture = {layout.tube.x + (width - pictureWidth) / 2, layout.tube.y + (height - pictureHeight) / 2,
                    pictureWidth, pictureHeight};
  return layout;
}
