// The built-in test scenes. "draw" fills the screen with many moving rectangles and canvas
// copies every frame, roughly the load of a busy battle frame (a few hundred primitives);
// "sprites" draws a few hundred sheet frames and numbers from sheets it makes itself; "text"
// draws forty lines of text with fills over some of them.
#include "host/test_scene.h"

#include <chrono>
#include <string>
#include <thread>

#include <SDL.h>
#include <fmt/format.h>

#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/log.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

// Effect 6 (the explosion) is the longest of the effects: easy to find in a recording.
constexpr int32_t kTestEffect = 6;
int32_t soundTestLevel = 0;

// "sound:L": on the first turn, sets sound level L and asks for the test effect twice (the
// second request in the same frame must not start it again), then waits in real time, even
// under the virtual clock, until the effect has been mixed, so that an audio driver writing
// to a file has all of it.
void SoundTestSceneStep(AppContext&) {
  ScreenGraphics.colour() = 0xFF402000;
  ScreenGraphics.FillRect(0, 0, 240, 240);
  if (Frame.FrameCounter != 0) return;
  SetMasterVolume(soundTestLevel);
  StopAllSound();
  PlaySoundEffect(kTestEffect);
  PlaySoundEffect(kTestEffect);
  LogInfo("sound test: level {}, {} effect(s) playing", soundTestLevel, EffectsPlaying());
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (EffectsPlaying() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(300ms);  // the driver writes the last mixed buffers
}

constexpr int32_t kSpriteSheet = 0;
constexpr int32_t kDigitSheet = 43;

// An indexed sheet of `columns` x `rows` cells of w x h pixels; index 0 is transparent. Each
// cell is a different blob, so that mirrored and overlapping frames show.
SDL_Surface* MakeSheetSurface(int32_t columns, int32_t rows, int32_t w, int32_t h) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, columns * w, rows * h, 8, SDL_PIXELFORMAT_INDEX8);
  if (!s) return nullptr;
  SDL_Color colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = {uint8_t(i * 37 + 40), uint8_t(255 - i * 13), uint8_t(i * 71), 255};
  }
  SDL_SetPaletteColors(s->format->palette, colours, 0, 16);
  SDL_SetColorKey(s, SDL_TRUE, 0);
  for (int32_t y = 0; y < s->h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    for (int32_t x = 0; x < s->w; ++x) {
      const int32_t cell = (y / h) * columns + x / w, cx = x % w, cy = y % h;
      // A lopsided blob: inked where it lies inside an ellipse shifted by the cell number.
      const int32_t dx = 2 * cx - w + cell % 3, dy = 2 * cy - h;
      const bool inked = dx * dx * h * h + dy * dy * w * w < w * w * h * h;
      row[x] = inked ? uint8_t(1 + (cell + cx / 3 + cy / 4) % 15) : 0;
    }
  }
  return s;
}

void SetFrame(int32_t sheet, int32_t f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
              int32_t dy) {
  for (auto* table : {&Sheets.FrameX, &Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH,
                      &Sheets.FrameDX, &Sheets.FrameDY}) {
    if ((*table)[sheet].size() <= size_t(f)) (*table)[sheet].resize(size_t(f) + 1);
  }
  Sheets.FrameX[sheet][f] = x;
  Sheets.FrameY[sheet][f] = y;
  Sheets.FrameW[sheet][f] = w;
  Sheets.FrameH[sheet][f] = h;
  Sheets.FrameDX[sheet][f] = dx;
  Sheets.FrameDY[sheet][f] = dy;
}

// Sheet 0: 32 frames of 16 x 16 centred on their position; sheet 43: digit frames 30..39.
void MakeTestSheets() {
  Images.SheetImages[kSpriteSheet] = SheetImageFromSurface(MakeSheetSurface(8, 4, 16, 16));
  for (int32_t f = 0; f < 32; ++f)
    SetFrame(kSpriteSheet, f, (f % 8) * 16, (f / 8) * 16, 16, 16, -8, -8);
  Images.SheetImages[kDigitSheet] = SheetImageFromSurface(MakeSheetSurface(10, 1, 8, 10));
  for (int32_t d = 0; d < 10; ++d) SetFrame(kDigitSheet, 30 + d, d * 8, 0, 8, 10, 0, 0);
}

// "sprites": a backdrop drawn on canvas 0 from frames, then some 400 frames over it, mirrored
// and not, half-transparent fills over some, and a column of numbers.
void SpriteTestSceneStep(AppContext&) {
  static bool made = false;
  if (!made) {
    MakeTestSheets();
    made = true;
  }
  const int32_t t = Frame.FrameCounter;
  Graphics& g = ScreenGraphics;
  g.colour() = 0xFF203040;
  g.FillRect(0, 0, 240, 240);
  Graphics& c = CanvasGraphics[0];
  c.colour() = 0xFF101010;
  c.FillRect(0, 0, 240, 120);
  for (int32_t i = 0; i < 40; ++i)
    DrawFrame(kSpriteSheet, i % 32, (i * 29) % 240, (i * 41) % 120, true);
  g.DrawImageRegion(Canvases[0], 0, 60, 0, 0, 240, 120);
  for (int32_t i = 0; i < 400; ++i) {
    g.flipMode() = (i / 3) % 2;
    DrawFrame(kSpriteSheet, (i + t) % 32, (i * 37 + t * 3) % 256 - 8, (i * 53 + t * 2) % 256 - 8,
              false);
    if (i % 50 == 0) {
      g.colour() = 0x60000000u | uint32_t(i * 2654435761u) >> 8;
      g.FillRect((i * 13) % 200, (i * 7 + t) % 200, 40, 30);
    }
  }
  g.flipMode() = 0;
  for (int32_t i = 0; i < 12; ++i) DrawNumber(t * 37 + i * 1111, 176, 4 + i * 19, 56, i % 4, 0);
}

// "text": forty lines in several colours (one with alpha 0, which text draws opaque), fills
// between them that cover parts of earlier lines, and lines drawn over those fills.
void TextTestSceneStep(AppContext&) {
  const int32_t t = Frame.FrameCounter;
  Graphics& g = ScreenGraphics;
  g.colour() = 0xFFE0E0E0;
  g.FillRect(0, 0, 240, 240);
  g.colour() = 0xFF402010;
  g.FillRect(0, 120, 240, 120);
  static const uint32_t kColours[] = {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0x80FF8000, 0x0000C000};
  for (int32_t i = 0; i < 40; ++i) {
    g.colour() = kColours[i % 5];
    const int32_t x = (i * 23 + t) % 120 - 10, y = 12 + (i * 6 + t) % 236;
    const std::string line = fmt::format("Line {} of forty: turn {}", i, t);
    if (i % 3 == 0) {
      DrawStringBottom(line, x, y);
    } else if (i % 3 == 1) {
      DrawString(line, x, y);
    } else {
      DrawStringTop(line, x, y);
    }
    if (i % 7 == 3) {
      g.colour() = i % 2 ? 0xFF808000 : 0x70000080;
      g.FillRect(x + 20, y - 8, 50, 9);
    }
  }
}

}  // namespace

bool IsTestSceneName(const std::string& name) {
  return name == "draw" || name == "sprites" || name == "text" || name == "sound:0" ||
         name == "sound:1" || name == "sound:2" || name == "sound:3";
}

void RunTestSceneStep(AppContext& app, const std::string& name) {
  if (name == "draw") return DrawTestSceneStep(app);
  if (name == "sprites") return SpriteTestSceneStep(app);
  if (name == "text") return TextTestSceneStep(app);
  if (IsTestSceneName(name)) {
    soundTestLevel = name.back() - '0';
    SoundTestSceneStep(app);
  }
}

void DrawTestSceneStep(AppContext&) {
  const int32_t t = Frame.FrameCounter;
  Graphics& g = ScreenGraphics;
  g.colour() = 0xFF302010;
  g.FillRect(0, 0, 240, 240);
  // A canvas drawn once per frame and shown twice, as the battle does with its backdrop.
  Graphics& c = CanvasGraphics[0];
  for (int i = 0; i < 16; ++i) {
    c.colour() = 0xFF000000u | uint32_t((i * 16 + t) & 0xFF) << 8 | uint32_t(i * 12);
    c.FillRect(i * 15, 0, 15, 240);
  }
  g.DrawImageRegion(Canvases[0], 0, 0, 0, 0, 240, 120);
  g.flipMode() = 1;
  g.DrawImageRegion(Canvases[0], 0, 120, 0, 0, 240, 120);
  g.flipMode() = 0;
  for (int i = 0; i < 300; ++i) {
    const int32_t x = (i * 37 + t * 3) % 240;
    const int32_t y = (i * 53 + t * 2) % 240;
    g.colour() = 0x80000000u | uint32_t(i * 2654435761u) >> 8;
    g.FillRect(x, y, 8 + i % 7, 6 + i % 5);
  }
}

}  // namespace vyr
