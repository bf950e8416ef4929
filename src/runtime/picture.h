// The screen picture in memory: a persistent 240 x 240 logical frame that fills, images,
// frames and canvas copies draw into at one pixel per logical pixel, and a window-resolution
// layer for what is finer than a logical pixel (text, stretched images). A mask with one entry
// per logical pixel says which of the two holds that pixel's picture, so that draws land in
// the order they were made. The window picture is built from both once per presented frame.
//
// Pixels are 32-bit words in the RGBA8888 layout (red in the top byte, alpha in the low one),
// and every blend is the software renderer's own arithmetic for that kind of draw, so the
// window shows exactly what drawing each primitive at window resolution showed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace vyr {

struct PixelBuffer {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Resizes and clears to transparent black.
  void Reset(int32_t w, int32_t h);
  uint32_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
};

// A copy of a surface's pixels in the RGBA8888 layout (empty when it cannot be converted).
PixelBuffer PixelsOfSurface(SDL_Surface* surface);

// How a source pixel is laid over the picture. The software renderer blends fills in one
// way, copies at equal size in a second, copies enlarged in a third, and text (an ARGB
// surface copied at equal size) in a fourth; all agree on fully opaque and fully clear pixels.
enum class CopyBlend { EqualSize, Enlarged };

// An axis-aligned copy in logical pixels: source rectangle (sx, sy, w, h) of `source` to
// (dx, dy), mirrored left to right when `mirror` is set. Nothing is clipped yet.
struct CopyRect {
  int32_t sx = 0, sy = 0, w = 0, h = 0, dx = 0, dy = 0;
  bool mirror = false;
};

// The ink of a line of text: runs of covered pixels along its rows, in row order. A run
// bridges clear gaps shorter than kInkGap (its coverage bytes hold zeros there, which leave a
// pixel as it is), so a glyph row is a few runs rather than one per stroke edge; a run of full
// coverage carries no coverage bytes.
constexpr int32_t kInkGap = 8;
struct InkRun {
  int32_t x = 0, y = 0, length = 0;
  int32_t offset = -1;  // first of its coverage bytes, or -1 when every pixel is fully covered
  int32_t firstInked = 0, inkedCount = 0;  // its stretches without a clear pixel, in `inked`
};
struct InkedStretch {
  int32_t from = 0, to = 0;  // columns from..to-1 of the ink
};
struct Ink {
  int32_t width = 0, height = 0;
  std::vector<InkRun> runs;
  std::vector<uint8_t> coverage;
  std::vector<InkedStretch> inked;
};
// The ink of coverage `alpha` (w x h, 0..255).
Ink InkOf(const uint8_t* alpha, int32_t w, int32_t h);

// Lays coverage `cover` (n bytes, 0..255) of a colour (an RGBA8888 word; its alpha is not
// used) over n pixels of `row`: each channel moves towards the colour by coverage / 255,
// rounded towards the old value, and alpha becomes a + d - a * d / 255.
void BlendCoverage(uint32_t* row, const uint8_t* cover, int32_t n, uint32_t word);

// Fills and copies on an offscreen canvas, one pixel per logical pixel.
void FillBuffer(PixelBuffer& target, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void CopyToBuffer(PixelBuffer& target, const PixelBuffer& source, CopyRect copy);

class ScreenPicture {
 public:
  // Sizes the picture for a display scale; a new scale starts from transparent black.
  void EnsureScale(int32_t scale);
  int32_t scale() const { return scale_; }
  int32_t windowSize() const { return 240 * scale_; }

  // colour is 0xAABBGGRR, as the Graphics colour.
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void Copy(const PixelBuffer& source, CopyRect copy);
  // A copy whose size in window pixels is not a whole multiple of the source's: drawn at
  // window resolution with the renderer's own stretching. Destination in window pixels.
  void Stretch(const PixelBuffer& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
               int32_t dx, int32_t dy, int32_t dw, int32_t dh, bool mirror);
  // A line's ink in colour 0xAABBGGRR (alpha 0 counts as opaque) with its top-left corner at
  // window pixel (x, y).
  void Text(const Ink& ink, int32_t x, int32_t y, uint32_t colour);

  // The window picture, (240 x scale)^2 pixels, into rows of `pitch` bytes: in the ARGB8888
  // layout when `argb`, else RGBA8888. Returns whether every pixel is opaque.
  bool Compose(void* pixels, int32_t pitch, bool argb) const;
  // As Compose in the ARGB8888 layout, into memory that, when `kept`, still holds what the
  // previous ComposeKept wrote there: a logical row without detail now and then, whose pixels
  // are the same, is left as it is.
  bool ComposeKept(void* pixels, int32_t pitch, bool kept);
  // The window picture's pixel (RGBA8888) at window pixel (x, y), looked up on its own: what
  // Compose writes there, by the plainest road.
  uint32_t PixelAt(int32_t x, int32_t y) const;
  // Takes the whole window picture back from `pixels` (RGBA8888), after something else has
  // drawn over it at window resolution.
  void Adopt(const uint32_t* pixels);

 private:
  // Rows whose `keep` entry is set are not written (keep may be null).
  template <bool kArgb>
  bool ComposeInto(void* pixels, int32_t pitch, const uint8_t* keep) const;
  template <bool kArgb, bool kStream>
  bool ComposeAs(void* pixels, int32_t pitch, const uint8_t* keep) const;
  // Moves logical pixels x0..x1-1 of row ly into the window layer (those not there yet).
  void DetailSpan(int32_t ly, int32_t x0, int32_t x1);
  void DetailRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t scale_ = 0;
  PixelBuffer logical_, window_;
  std::vector<uint8_t> detail_;       // per logical pixel: 1 when the window layer holds it
  std::vector<int32_t> detailInRow_;  // per logical row: how many of its pixels are detail
  std::vector<uint8_t> scratch_;      // coverage of a translucent text run, reused
  std::vector<int32_t> logicalOf_;    // window column or row -> logical one
  // Compose's scratch: a row of whole logical pixels at window resolution, and the runs of
  // detail and whole pixels along a logical row.
  struct Run {
    int32_t from = 0, to = 0;  // window columns
    bool detail = false;
  };
  mutable std::vector<uint32_t> expanded_;
  mutable std::vector<Run> runs_;
  // What the last ComposeKept wrote: the logical frame, and per row whether it had no detail.
  std::vector<uint32_t> keptLogical_;
  std::vector<uint8_t> keptPlain_, keepRow_;
};

extern ScreenPicture Picture;

}  // namespace vyr
