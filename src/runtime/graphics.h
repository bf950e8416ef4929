// The drawing model of the handset: a Graphics context (origin, scale, mirror mode, colour,
// target) and the rectangle and image primitives, in logical pixels of the 240 x 240 screen.
// Each call draws into its target at once: a canvas, or the screen picture in memory
// (runtime/picture.h), which presenting enlarges into the window once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/app.h"
#include "runtime/image.h"

namespace vyr {

class FontHolder;

struct GraphicsState {
  float originX = 0, originY = 0;
  float scale = 1;
  int32_t flipMode = 0;  // 0: none, 1: mirrored left to right
  uint32_t colour = 0;   // 0xAABBGGRR
  FontHolder* font = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;  // unused by drawing; kept for callers that set it
  Image* canvas = nullptr;        // the canvas drawn into; none for the screen
};

// A drawing context that may be absent; drawing through an absent one logs a warning.
class Graphics {
 public:
  bool present() const { return state_.has_value(); }
  void Init(const GraphicsState& state) { state_ = state; }
  void Reset() { state_.reset(); }

  // Field access for scenes, which assign the colour and flip mode directly. Safe on an
  // absent Graphics (writes go to a scratch record).
  uint32_t& colour() { return Fields().colour; }
  int32_t& flipMode() { return Fields().flipMode; }
  const GraphicsState* state() const { return state_ ? &*state_ : nullptr; }

  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void DrawImage(const Image& image, int32_t x, int32_t y);
  void DrawImageRegion(const Image& image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                       int32_t sh);

 private:
  GraphicsState& Fields();
  std::optional<GraphicsState> state_;
  GraphicsState scratch_;
};

constexpr int kCanvasCount = 11;

extern Graphics ScreenGraphics;
extern std::array<Graphics, kCanvasCount> CanvasGraphics;
extern std::array<Image, kCanvasCount> Canvases;

// Screen only: the sub-rectangle (sx, sy, sw, sh) stretched into (dx, dy, dw, dh).
void DrawImageScaled(const Image& image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                     int32_t sy, int32_t sw, int32_t sh);

// Logs the absent-Graphics warning (shared by the text and sprite drawing).
void WarnAbsentGraphics();

// Draws the image's rectangle (sx, sy, w, h) with its top-left corner at (x, y), in logical
// pixels after the origin, mirrored when the flip mode is 1 (shared with frame drawing).
void DrawImagePart(const GraphicsState& g, const Image& image, int32_t x, int32_t y, int32_t sx,
                   int32_t sy, int32_t w, int32_t h);

// The screen picture sized for the display scale.
ScreenPicture& CurrentPicture();

// Something that draws straight into the window picture (the overlay's hint) does so between
// these two: the first makes a render target holding the picture as it is and selects it, the
// second takes what was drawn back into the picture.
void BeginDirectScreenDraw(SDL_Renderer* renderer);
void EndDirectScreenDraw(SDL_Renderer* renderer);

// Writes the picture into a texture of the window's size (ARGB8888 or RGBA8888, streaming or
// not) and makes it blend only when some pixel is not opaque.
void UploadPicture(SDL_Texture* texture);

// The application object that presentation uses; set once by start-up.
void SetPresentContext(AppContext* app);
AppContext* PresentContext();

// Shows the screen picture in the window now (through the screen texture, or for an opaque
// picture on the software renderer a texture in the window's own layout).
void PresentNow();
// The texture that holds the picture the window shows, for what draws over it (the overlay).
SDL_Texture* PresentedTexture(const AppContext& app);
// Shows the screen picture, then pumps events for `ms` milliseconds.
void PresentAndWait(int32_t ms);
// Blocks for `ms` milliseconds without pumping events.
void SleepMs(int32_t ms);

// Creates the eleven offscreen canvases and their Graphics (8 of 240 x 240, 3 of 240 x 68),
// cleared to transparent black.
void CreateCanvases(SDL_Renderer* renderer);

}  // namespace vyr
