// The one application object: window, renderer, screen texture and where the screen texture
// is drawn in the window. Created by start-up and passed to the event pump, the overlay and
// the scenes that take it.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vyr {

struct FRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FRect&) const = default;
};

struct AppContext {
  FRect destination;  // w = h = 240 x scale
  int32_t canvasWidth = 240;
  int32_t canvasHeight = 240;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screenTexture = nullptr;
  int32_t marginX = 0;  // (canvas width - 240) / 2
  int32_t marginY = 0;
};

// The display scale rule: max(1, min((height - 20) / 240, width / 240)); 1 when the display
// bounds could not be read.
int32_t AutomaticScale(bool boundsKnown, int32_t displayWidth, int32_t displayHeight);

// Where the screen texture goes: centred on the display in full screen, else at the origin.
FRect DestinationRect(bool fullscreen, int32_t scale, int32_t displayWidth, int32_t displayHeight);

// Switches the window into full screen on the desktop's own mode (borderless and the size of
// the display, the monitor's mode left as it is) or back into a window, and places the
// picture: centred from the size of the display that holds the window, else at the origin.
void ApplyFullscreen(AppContext& app, bool fullscreen, int32_t scale);

// The window's full-screen state as the window reports it: "desktop" for full screen on the
// desktop's mode, "exclusive" for full screen on a mode of its own, else "windowed".
const char* WindowFullscreenMode(const AppContext& app);

// The display scale in use (after start-up: never 0).
int32_t DisplayScale();
void SetDisplayScale(int32_t scale);

}  // namespace vyr
