// Display scale rule, destination rectangle and full screen.
#include "runtime/app.h"

#include <algorithm>

#include <SDL.h>

namespace vyr {
namespace {
int32_t displayScale = 1;
}

int32_t AutomaticScale(bool boundsKnown, int32_t displayWidth, int32_t displayHeight) {
  if (!boundsKnown) return 1;
  return std::max(1, std::min((displayHeight - 20) / 240, displayWidth / 240));
}

FRect DestinationRect(bool fullscreen, int32_t scale, int32_t displayWidth, int32_t displayHeight) {
  const float size = float(240 * scale);
  if (!fullscreen) return {0, 0, size, size};
  return {float(displayWidth / 2 - 120 * scale), float(displayHeight / 2 - 120 * scale), size,
          size};
}

void ApplyFullscreen(AppContext& app, bool fullscreen, int32_t scale) {
  SDL_Rect bounds{0, 0, 0, 0};
  if (fullscreen && app.window) {
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(app.window), &bounds);
  }
  app.destination = DestinationRect(fullscreen, scale, bounds.w, bounds.h);
  // SDL_WINDOW_FULLSCREEN alone would switch the monitor to the nearest mode at least as
  // large as the window, which can crop the centred picture and minimises on focus loss.
  if (app.window)
    SDL_SetWindowFullscreen(app.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

const char* WindowFullscreenMode(const AppContext& app) {
  if (!app.window) return "windowed";
  const uint32_t flags = SDL_GetWindowFlags(app.window);
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return "desktop";
  if (flags & SDL_WINDOW_FULLSCREEN) return "exclusive";
  return "windowed";
}

int32_t DisplayScale() {
  return displayScale;
}
void SetDisplayScale(int32_t scale) {
  displayScale = scale;
}

}  // namespace vyr
