#pragma once
#include <string>

// Starts SDL's video on a real display: X11 or Wayland where the session
// names one, else the console's KMS/DRM. SDL's offscreen and dummy drivers
// show nothing, so they count only when chosen with SDL_VIDEODRIVER.
// False with the reason when there is no display.
bool startVideo(std::string& reason);
