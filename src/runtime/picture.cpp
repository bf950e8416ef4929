// The logical frame, the window-resolution layer and the blends that lay pixels over them.
#include "runtime/picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <SDL.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vyr {

ScreenPicture Picture;

namespace {

constexpr int32_t kSize = 240;

// RGBA8888 word from a colour 0xAABBGGRR.
uint32_t ColourWord(uint32_t c) {
  return (c & 0xFF) << 24 | (c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | c >> 24;
}

uint32_t Channel(uint32_t w, int shift) {
  return w >> shift & 0xFF;
}

// A fill: each channel d becomes d * (255 - a) / 255 + s * a / 255.
struct FillBlend {
  explicit FillBlend(uint32_t word) {
    const uint32_t a = word & 0xFF;
    inverse = 255 - a;
    for (int k = 0; k < 3; ++k) premultiplied[k] = Channel(word, 24 - 8 * k) * a / 255;
    premultiplied[3] = a;
  }
  uint32_t operator()(uint32_t d) const {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
      const int shift = 24 - 8 * k;
      out |= (inverse * Channel(d, shift) / 255 + premultiplied[k]) << shift;
    }
    return out;
  }
  uint32_t inverse;
  uint32_t premultiplied[4];
};

// A source pixel with 0 < alpha < 255 over d.
uint32_t BlendCopy(uint32_t s, uint32_t d, CopyBlend kind) {
  const uint32_t a = s & 0xFF, inverse = 255 - a;
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const int shift = 24 - 8 * k;
    const uint32_t sc = k == 3 ? 255 : Channel(s, shift), dc = Channel(d, shift);
    uint32_t v = 0;
    switch (kind) {
      case CopyBlend::EqualSize:
        v = (sc * a >> 8) + (dc * inverse >> 8);
        break;
      case CopyBlend::Enlarged:
        v = k == 3 ? a + inverse * dc / 255 : sc * a / 255 + inverse * dc / 255;
        break;
    }
    out |= (v & 0xFF) << shift;
  }
  return out;
}

// Text (an ARGB surface copied at equal size): a pixel of the line's colour with coverage a
// (1..255) over d.
struct TextBlend {
  explicit TextBlend(uint32_t word) : opaque(word | 0xFF) {
    for (int k = 0; k < 3; ++k) channel[k] = int32_t(Channel(word, 24 - 8 * k));
  }
  uint32_t operator()(uint32_t a, uint32_t d) const {
    uint32_t out = uint8_t(a + Channel(d, 0) - a * Channel(d, 0) / 255);
    for (int k = 0; k < 3; ++k) {
      const int shift = 24 - 8 * k;
      const int32_t dc = int32_t(Channel(d, shift));
      out |= uint32_t(uint8_t((channel[k] - dc) * int32_t(a) / 255 + dc)) << shift;
    }
    return out;
  }
  uint32_t opaque;  // the result of full coverage
  int32_t channel[3];
};

#ifdef __SSE2__
// x / 255 rounded down, exact for every x in 0..65280 (any product of two bytes), in 16-bit
// lanes: (x + (x >> 8) + 1) >> 8.
__m128i DivideBy255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)),
                        8);
}

// TextBlend for two pixels widened to 16-bit lanes (alpha in lanes 0 and 4), with coverage
// `a` repeated over each pixel's four lanes.
__m128i BlendTwo(__m128i d, __m128i a, __m128i colour, __m128i alphaLanes) {
  // A channel moves towards the colour by |c - d| * a / 255, rounded towards d.
  const __m128i up = DivideBy255(_mm_mullo_epi16(_mm_subs_epu16(colour, d), a));
  const __m128i down = DivideBy255(_mm_mullo_epi16(_mm_subs_epu16(d, colour), a));
  const __m128i channels = _mm_sub_epi16(_mm_add_epi16(d, up), down);
  // Alpha: a + d - a * d / 255.
  const __m128i alpha = _mm_sub_epi16(_mm_add_epi16(a, d), DivideBy255(_mm_mullo_epi16(a, d)));
  return _mm_or_si128(_mm_andnot_si128(alphaLanes, channels), _mm_and_si128(alphaLanes, alpha));
}
#endif

// Clips a copy to its source and then to a target of tw x th. False when nothing is left.
// A source rectangle reaching outside the image moves the destination with it, as the
// renderer's copy does; the mirrored copy keeps its destination (see ScreenPicture::Copy).
bool ClipCopy(CopyRect& c, int32_t sourceW, int32_t sourceH, int32_t tw, int32_t th) {
  const int32_t sx0 = std::max(c.sx, 0), sy0 = std::max(c.sy, 0);
  const int32_t sx1 = std::min(c.sx + c.w, sourceW), sy1 = std::min(c.sy + c.h, sourceH);
  if (sx1 <= sx0 || sy1 <= sy0) return false;
  c.dx += sx0 - c.sx;
  c.dy += sy0 - c.sy;
  c.sx = sx0, c.sy = sy0, c.w = sx1 - sx0, c.h = sy1 - sy0;
  const int32_t dx0 = std::max(c.dx, 0), dy0 = std::max(c.dy, 0);
  const int32_t dx1 = std::min(c.dx + c.w, tw), dy1 = std::min(c.dy + c.h, th);
  if (dx1 <= dx0 || dy1 <= dy0) return false;
  // Columns cut on the left come off the source's left end, or its right end when mirrored.
  const int32_t cutLeft = dx0 - c.dx, cutRight = c.dx + c.w - dx1;
  c.sx += c.mirror ? cutRight : cutLeft;
  c.sy += dy0 - c.dy;
  c.dx = dx0, c.dy = dy0, c.w = dx1 - dx0, c.h = dy1 - dy0;
  return true;
}

// Source column of destination column i of a clipped copy.
int32_t SourceColumn(const CopyRect& c, int32_t i) {
  return c.mirror ? c.sx + c.w - 1 - i : c.sx + i;
}

uint32_t ToArgb(uint32_t rgba) {
  return rgba >> 8 | rgba << 24;
}

// Copies n window pixels to the output, as ARGB when kArgb, and returns the AND of their
// alpha bytes (0xFF when all are opaque).
// With kStream, `to` and n are whole 16-byte blocks and the output is written past the caches:
// nothing reads it back before it is shown, and writing it through them would first read every
// line of it from memory.
template <bool kArgb, bool kStream = false>
uint32_t ConvertRun(const uint32_t* from, uint32_t* to, int32_t n) {
  uint32_t alphaAll = 0xFF;
  int32_t k = 0;
#ifdef __SSE2__
  __m128i all = _mm_set1_epi32(-1);
  for (; k + 4 <= n; k += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
    all = _mm_and_si128(all, p);
    const __m128i out = kArgb ? _mm_or_si128(_mm_srli_epi32(p, 8), _mm_slli_epi32(p, 24)) : p;
    if (kStream) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + k), out);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), out);
    }
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
  alphaAll &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
  for (; k < n; ++k) {
    alphaAll &= from[k];
    to[k] = kArgb ? ToArgb(from[k]) : from[k];
  }
  return alphaAll & 0xFF;
}

// Copies n pixels; with kStream as ConvertRun.
template <bool kStream>
void CopyRun(const uint32_t* from, uint32_t* to, int32_t n) {
#ifdef __SSE2__
  if (kStream) {
    for (int32_t k = 0; k + 4 <= n; k += 4) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    }
    return;
  }
#endif
  std::memcpy(to, from, size_t(n) * 4);
}

// n copies of a pixel; at scales of four and eight, in whole 16-byte stores.
void FillBlock(uint32_t* to, int32_t n, uint32_t p) {
#ifdef __SSE2__
  if (n % 4 == 0) {
    const __m128i four = _mm_set1_epi32(int32_t(p));
    for (int32_t k = 0; k < n; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), four);
    return;
  }
#endif
  std::fill_n(to, n, p);
}

SDL_Surface* WrapBuffer(PixelBuffer& b) {
  return SDL_CreateRGBSurfaceWithFormatFrom(b.pixels.data(), b.width, b.height, 32, b.width * 4,
                                            SDL_PIXELFORMAT_RGBA8888);
}

}  // namespace

void PixelBuffer::Reset(int32_t w, int32_t h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.assign(size_t(width) * size_t(height), 0);
}

PixelBuffer PixelsOfSurface(SDL_Surface* surface) {
  PixelBuffer out;
  if (!surface) return out;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA8888, 0);
  if (!rgba) return out;
  out.Reset(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int32_t y = 0; y < rgba->h; ++y) {
    std::memcpy(out.Row(y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                size_t(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

Ink InkOf(const uint8_t* alpha, int32_t w, int32_t h) {
  Ink ink;
  ink.width = w;
  ink.height = h;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = alpha + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w;) {
      if (!row[x]) {
        // Most of a line is clear: skip it eight pixels at a time.
        uint64_t eight = 0;
        while (x + 8 <= w && (std::memcpy(&eight, row + x, 8), eight == 0)) x += 8;
        while (x < w && !row[x]) ++x;
        continue;
      }
      // The run ends at a clear gap of kInkGap pixels or at the row's end; a short gap inside
      // it is cheaper to pass over than to start a new run after.
      InkRun run{x, y, 0, -1, int32_t(ink.inked.size()), 0};
      int32_t end = x + 1, clear = 0;
      bool full = row[x] == 255;
      ink.inked.push_back({x, x + 1});
      for (int32_t k = x + 1; k < w && clear < kInkGap; ++k) {
        if (!row[k]) {
          ++clear;
          continue;
        }
        if (clear > 0) ink.inked.push_back({k, k + 1});
        ink.inked.back().to = k + 1;
        end = k + 1, clear = 0;
        full = full && row[k] == 255;
      }
      run.inkedCount = int32_t(ink.inked.size()) - run.firstInked;
      full = full && run.inkedCount == 1;
      run.length = end - x;
      if (!full) {
        run.offset = int32_t(ink.coverage.size());
        ink.coverage.insert(ink.coverage.end(), row + x, row + end);
      }
      ink.runs.push_back(run);
      x = end;
    }
  }
  return ink;
}

void BlendCoverage(uint32_t* row, const uint8_t* cover, int32_t n, uint32_t word) {
  const TextBlend blend(word);
  int32_t i = 0;
#ifdef __SSE2__
  // Four pixels at a time, with the same integer results as the pixel-by-pixel blend.
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(word | 0xFF)), zero);
  const __m128i alphaLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  for (; i + 4 <= n; i += 4) {
    uint32_t four = 0;
    std::memcpy(&four, cover + i, 4);
    if (four == 0) continue;  // clear coverage leaves the pixels as they are
    if (four == 0xFFFFFFFFu) {
      // Full coverage gives the colour itself, opaque (the blend's own result for 255).
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_set1_epi32(int32_t(blend.opaque)));
      continue;
    }
    const __m128i bytes = _mm_cvtsi32_si128(int32_t(four));
    const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);   // a0 a0 a1 a1 ...
    const __m128i quads = _mm_unpacklo_epi16(pairs, pairs);  // a0 x4, a1 x4, ...
    const __m128i aLow = _mm_unpacklo_epi8(quads, zero), aHigh = _mm_unpackhi_epi8(quads, zero);
    auto* p = reinterpret_cast<__m128i*>(row + i);
    const __m128i d = _mm_loadu_si128(p);
    const __m128i low = BlendTwo(_mm_unpacklo_epi8(d, zero), aLow, colour, alphaLanes);
    const __m128i high = BlendTwo(_mm_unpackhi_epi8(d, zero), aHigh, colour, alphaLanes);
    _mm_storeu_si128(p, _mm_packus_epi16(low, high));
  }
#endif
  for (; i < n; ++i) {
    if (cover[i] != 0) row[i] = blend(cover[i], row[i]);
  }
}

void FillBuffer(PixelBuffer& target, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, target.width);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + h, target.height);
  const uint32_t word = ColourWord(colour), a = word & 0xFF;
  if (x1 <= x0 || y1 <= y0 || a == 0) return;
  const FillBlend blend(word);
  for (int64_t row = y0; row < y1; ++row) {
    uint32_t* p = target.Row(int32_t(row));
    for (int64_t col = x0; col < x1; ++col) p[col] = a == 255 ? word : blend(p[col]);
  }
}

void CopyToBuffer(PixelBuffer& target, const PixelBuffer& source, CopyRect c) {
  if (!ClipCopy(c, source.width, source.height, target.width, target.height)) return;
  for (int32_t row = 0; row < c.h; ++row) {
    const uint32_t* s = source.Row(c.sy + row);
    uint32_t* d = target.Row(c.dy + row) + c.dx;
    for (int32_t i = 0; i < c.w; ++i) {
      const uint32_t p = s[SourceColumn(c, i)], a = p & 0xFF;
      if (a == 255) {
        d[i] = p;
      } else if (a != 0) {
        d[i] = BlendCopy(p, d[i], CopyBlend::EqualSize);
      }
    }
  }
}

void ScreenPicture::EnsureScale(int32_t scale) {
  scale = std::max(scale, 1);
  if (scale == scale_) return;
  scale_ = scale;
  logical_.Reset(kSize, kSize);
  // At scale 1 the logical frame is the window picture.
  if (scale_ > 1) {
    window_.Reset(kSize * scale_, kSize * scale_);
  } else {
    window_ = PixelBuffer();
  }
  detail_.assign(size_t(kSize) * kSize, 0);
  detailInRow_.assign(kSize, 0);
  keptLogical_.clear();
  logicalOf_.resize(size_t(kSize) * size_t(scale_));
  expanded_.assign(size_t(kSize) * size_t(scale_), 0);
  for (size_t px = 0; px < logicalOf_.size(); ++px) logicalOf_[px] = int32_t(px) / scale_;
}

void ScreenPicture::DetailSpan(int32_t ly, int32_t x0, int32_t x1) {
  uint8_t* detail = &detail_[size_t(ly) * kSize];
  const uint32_t* l = logical_.Row(ly);
  for (int32_t lx = x0; lx < x1;) {
    if (detail[lx]) {
      ++lx;
      continue;
    }
    // A stretch of logical pixels not yet in the window layer goes there row by row.
    int32_t end = lx + 1;
    while (end < x1 && !detail[end]) ++end;
    std::fill(detail + lx, detail + end, uint8_t(1));
    detailInRow_[size_t(ly)] += end - lx;
    for (int32_t y = 0; y < scale_; ++y) {
      uint32_t* w = window_.Row(ly * scale_ + y);
      for (int32_t i = lx; i < end; ++i) FillBlock(w + i * scale_, scale_, l[i]);
    }
    lx = end;
  }
}

void ScreenPicture::DetailRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t ly = y0; ly < y1; ++ly) DetailSpan(ly, x0, x1);
}

void ScreenPicture::Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, kSize);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + h, kSize);
  const uint32_t word = ColourWord(colour), a = word & 0xFF;
  if (x1 <= x0 || y1 <= y0 || a == 0) return;
  const FillBlend blend(word);
  for (int64_t ly = y0; ly < y1; ++ly) {
    uint32_t* p = logical_.Row(int32_t(ly));
    uint8_t* detail = &detail_[size_t(ly) * kSize];
    int32_t& inRow = detailInRow_[size_t(ly)];
    if (a == 255) {
      std::fill(p + x0, p + x1, word);
      // An opaque fill covers whatever detail was there.
      if (x0 == 0 && x1 == kSize && inRow > 0) {
        std::memset(detail, 0, kSize);
        inRow = 0;
      }
      for (int64_t lx = x0; lx < x1 && inRow > 0; ++lx) {
        if (detail[lx]) detail[lx] = 0, --inRow;
      }
      continue;
    }
    for (int64_t lx = x0; lx < x1; ++lx) {
      if (inRow > 0 && detail[lx]) {
        for (int32_t wy = 0; wy < scale_; ++wy) {
          uint32_t* q = window_.Row(int32_t(ly) * scale_ + wy) + lx * scale_;
          for (int32_t wx = 0; wx < scale_; ++wx) q[wx] = blend(q[wx]);
        }
      } else {
        p[lx] = blend(p[lx]);
      }
    }
  }
}

void ScreenPicture::Copy(const PixelBuffer& source, CopyRect c) {
  if (!ClipCopy(c, source.width, source.height, kSize, kSize)) return;
  const CopyBlend kind = scale_ == 1 ? CopyBlend::EqualSize : CopyBlend::Enlarged;
  for (int32_t row = 0; row < c.h; ++row) {
    const int32_t ly = c.dy + row;
    const uint32_t* s = source.Row(c.sy + row);
    uint32_t* d = logical_.Row(ly) + c.dx;
    uint8_t* detail = &detail_[size_t(ly) * kSize + size_t(c.dx)];
    int32_t& inRow = detailInRow_[size_t(ly)];
    for (int32_t i = 0; i < c.w; ++i) {
      const uint32_t p = s[SourceColumn(c, i)], a = p & 0xFF;
      if (a == 0) continue;
      if (a == 255) {
        d[i] = p;
        if (inRow > 0 && detail[i]) detail[i] = 0, --inRow;
      } else if (inRow > 0 && detail[i]) {
        for (int32_t wy = 0; wy < scale_; ++wy) {
          uint32_t* q = window_.Row(ly * scale_ + wy) + (c.dx + i) * scale_;
          for (int32_t wx = 0; wx < scale_; ++wx) q[wx] = BlendCopy(p, q[wx], kind);
        }
      } else {
        d[i] = BlendCopy(p, d[i], kind);
      }
    }
  }
}

void ScreenPicture::Stretch(const PixelBuffer& source, int32_t sx, int32_t sy, int32_t sw,
                            int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                            bool mirror) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || source.pixels.empty()) return;
  // The picture that the stretch lands on goes to the window layer first.
  const int32_t size = windowSize();
  const int64_t x0 = std::max<int64_t>(dx, 0), y0 = std::max<int64_t>(dy, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(dx) + dw, size);
  const int64_t y1 = std::min<int64_t>(int64_t(dy) + dh, size);
  if (x1 <= x0 || y1 <= y0) return;
  PixelBuffer& target = scale_ == 1 ? logical_ : window_;
  if (scale_ > 1) {
    DetailRect(int32_t(x0 / scale_), int32_t(y0 / scale_), int32_t((x1 + scale_ - 1) / scale_),
               int32_t((y1 + scale_ - 1) / scale_));
  }
  PixelBuffer region;
  const PixelBuffer* from = &source;
  SDL_Rect sourceRect = {sx, sy, sw, sh};
  if (mirror) {
    // The mirrored picture of the source rectangle, clipped to the source.
    const int32_t cx0 = std::max(sx, 0), cy0 = std::max(sy, 0);
    const int32_t cx1 = std::min(sx + sw, source.width), cy1 = std::min(sy + sh, source.height);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    region.Reset(cx1 - cx0, cy1 - cy0);
    for (int32_t y = 0; y < region.height; ++y) {
      for (int32_t x = 0; x < region.width; ++x) {
        region.Row(y)[x] = source.Row(cy0 + y)[cx1 - 1 - x];
      }
    }
    from = &region;
    sourceRect = {0, 0, region.width, region.height};
  }
  PixelBuffer& src = const_cast<PixelBuffer&>(*from);  // only read by the blit
  SDL_Surface* s = WrapBuffer(src);
  SDL_Surface* d = WrapBuffer(target);
  if (s && d) {
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_Rect destination = {dx, dy, dw, dh};
    SDL_BlitScaled(s, &sourceRect, d, &destination);
  }
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
}

void ScreenPicture::Text(const Ink& ink, int32_t x, int32_t y, uint32_t colour) {
  const uint32_t colourAlpha = colour >> 24 ? colour >> 24 : 255;
  const uint32_t word = ColourWord(colour);
  const TextBlend blend(word);
  std::array<uint8_t, 256> scaledCover{};
  if (colourAlpha != 255) {
    for (uint32_t c = 0; c < 256; ++c) scaledCover[c] = uint8_t((c * colourAlpha + 127) / 255);
  }
  std::vector<uint8_t>& scaled = scratch_;
  const int32_t size = windowSize();
  PixelBuffer& target = scale_ == 1 ? logical_ : window_;
  for (const InkRun& run : ink.runs) {
    const int64_t py = int64_t(y) + run.y;
    if (py < 0) continue;
    if (py >= size) break;  // runs come in row order
    const int32_t c0 = int32_t(std::max<int64_t>(run.x, -int64_t(x)));
    const int32_t c1 = int32_t(std::min<int64_t>(int64_t(run.x) + run.length, int64_t(size) - x));
    if (c1 <= c0) continue;
    const int32_t px0 = x + c0, px1 = x + c1;
    if (scale_ > 1) {
      // The logical pixels under the run's inked stretches go to the window layer before it
      // lands on them; one that only its clear gaps cross keeps its whole-pixel picture.
      // (Text lays many runs: a table lookup is cheaper than three divisions each.)
      const int32_t ly = logicalOf_[size_t(py)];
      const InkedStretch* stretch = &ink.inked[size_t(run.firstInked)];
      for (int32_t k = 0; k < run.inkedCount; ++k) {
        const int32_t from = std::max(stretch[k].from, c0), to = std::min(stretch[k].to, c1);
        if (from >= to) continue;
        DetailSpan(ly, logicalOf_[size_t(x + from)], logicalOf_[size_t(x + to - 1)] + 1);
      }
    }
    uint32_t* row = target.Row(int32_t(py)) + px0;
    const int32_t n = px1 - px0;
    if (run.offset < 0) {
      if (colourAlpha == 255) {
        std::fill_n(row, n, blend.opaque);
      } else {
        scaled.assign(size_t(n), uint8_t(colourAlpha));
        BlendCoverage(row, scaled.data(), n, word);
      }
      continue;
    }
    const uint8_t* cover = &ink.coverage[size_t(run.offset)] + (c0 - run.x);
    if (colourAlpha != 255) {
      // A translucent colour scales the coverage first.
      scaled.resize(size_t(n));
      for (int32_t k = 0; k < n; ++k) scaled[size_t(k)] = scaledCover[cover[k]];
      cover = scaled.data();
    }
    BlendCoverage(row, cover, n, word);
  }
}

bool ScreenPicture::Compose(void* pixels, int32_t pitch, bool argb) const {
  return argb ? ComposeInto<true>(pixels, pitch, nullptr)
              : ComposeInto<false>(pixels, pitch, nullptr);
}

template <bool kArgb>
bool ScreenPicture::ComposeInto(void* pixels, int32_t pitch, const uint8_t* keep) const {
#ifdef __SSE2__
  // Every window row, and every run of whole or detailed logical pixels along it, starts and
  // ends on a 16-byte boundary when the scale is a multiple of four and the rows are aligned.
  if (scale_ % 4 == 0 && pitch % 16 == 0 && reinterpret_cast<uintptr_t>(pixels) % 16 == 0) {
    const bool opaque = ComposeAs<kArgb, true>(pixels, pitch, keep);
    _mm_sfence();  // the streamed pixels are in memory before anything shows them
    return opaque;
  }
#endif
  return ComposeAs<kArgb, false>(pixels, pitch, keep);
}

bool ScreenPicture::ComposeKept(void* pixels, int32_t pitch, bool kept) {
  const size_t count = size_t(kSize) * kSize;
  if (keptLogical_.size() != count) {
    keptLogical_.assign(count, 0);
    keptPlain_.assign(kSize, 0);
    kept = false;
  }
  keepRow_.assign(kSize, 0);
  for (int32_t ly = 0; ly < kSize; ++ly) {
    // A row with detail is always written: its window pixels may have changed under the
    // same logical ones.
    const bool plain = detailInRow_[size_t(ly)] == 0;
    uint32_t* shown = &keptLogical_[size_t(ly) * kSize];
    if (kept && plain && keptPlain_[size_t(ly)] &&
        std::memcmp(shown, logical_.Row(ly), size_t(kSize) * 4) == 0) {
      keepRow_[size_t(ly)] = 1;
      continue;
    }
    std::memcpy(shown, logical_.Row(ly), size_t(kSize) * 4);
    keptPlain_[size_t(ly)] = plain;
  }
  return ComposeInto<true>(pixels, pitch, keepRow_.data());
}

template <bool kArgb, bool kStream>
bool ScreenPicture::ComposeAs(void* pixels, int32_t pitch, const uint8_t* keep) const {
  const auto convert = [](uint32_t p) { return kArgb ? ToArgb(p) : p; };
  const int32_t size = windowSize();
  uint32_t alphaAll = 0xFF;
  auto* out = static_cast<uint8_t*>(pixels);
  for (int32_t ly = 0; ly < kSize; ++ly) {
    const uint32_t* l = logical_.Row(ly);
    if (keep && keep[ly]) {
      for (int32_t lx = 0; lx < kSize; ++lx) alphaAll &= l[lx];
      continue;
    }
    uint32_t* built = expanded_.data();
    if (scale_ == 1 || detailInRow_[size_t(ly)] == 0) {
      // A row of whole logical pixels: built once, then repeated.
      for (int32_t lx = 0; lx < kSize; ++lx) {
        alphaAll &= l[lx];
        std::fill_n(built + lx * scale_, scale_, convert(l[lx]));
      }
      for (int32_t wy = 0; wy < scale_; ++wy) {
        CopyRun<kStream>(
            built, reinterpret_cast<uint32_t*>(out + (size_t(ly) * scale_ + wy) * pitch), size);
      }
      continue;
    }
    // A row with detail: its whole logical pixels are built once into a window row, and each
    // of its window rows is copied in runs from there or converted from the window layer.
    const uint8_t* detail = &detail_[size_t(ly) * kSize];
    runs_.clear();
    for (int32_t lx = 0; lx < kSize;) {
      int32_t end = lx + 1;
      while (end < kSize && detail[end] == detail[lx]) ++end;
      runs_.push_back({lx * scale_, end * scale_, detail[lx] != 0});
      if (!detail[lx]) {
        for (int32_t i = lx; i < end; ++i) {
          alphaAll &= l[i];
          std::fill_n(built + i * scale_, scale_, convert(l[i]));
        }
      }
      lx = end;
    }
    for (int32_t wy = 0; wy < scale_; ++wy) {
      auto* o = reinterpret_cast<uint32_t*>(out + (size_t(ly) * scale_ + wy) * pitch);
      const uint32_t* w = window_.Row(ly * scale_ + wy);
      for (const Run& run : runs_) {
        if (run.detail) {
          alphaAll &= ConvertRun<kArgb, kStream>(w + run.from, o + run.from, run.to - run.from);
        } else {
          CopyRun<kStream>(built + run.from, o + run.from, run.to - run.from);
        }
      }
    }
  }
  return (alphaAll & 0xFF) == 0xFF;
}

uint32_t ScreenPicture::PixelAt(int32_t x, int32_t y) const {
  const int32_t lx = x / scale_, ly = y / scale_;
  if (scale_ > 1 && detail_[size_t(ly) * kSize + size_t(lx)]) return window_.Row(y)[x];
  return logical_.Row(ly)[lx];
}

void ScreenPicture::Adopt(const uint32_t* pixels) {
  PixelBuffer& target = scale_ == 1 ? logical_ : window_;
  std::memcpy(target.pixels.data(), pixels, target.pixels.size() * 4);
  if (scale_ == 1) return;
  std::fill(detail_.begin(), detail_.end(), 1);
  std::fill(detailInRow_.begin(), detailInRow_.end(), kSize);
}

}  // namespace vyr
