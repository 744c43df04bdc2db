#pragma once
#include "frontend/Result.h"

// Starts SDL's video on a real display: X11 or Wayland where the session
// names one, else the console's KMS/DRM. SDL's offscreen and dummy drivers
// show nothing, so they count only when chosen with SDL_VIDEODRIVER.
// Why not, when there is no display.
Result<void> startVideo();
