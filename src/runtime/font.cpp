// The game's font and line layout. The text library has no setting for the space between
// characters, so lines are laid out here from its single-glyph renderings: each glyph is placed
// at the pen as the library would place it, and the pen moves by the glyph's advance plus the
// spacing.
#include "runtime/font.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_ttf.h>

#include "runtime/paths.h"

namespace vyr {

namespace {

// A text with many distinct kanji can grow the cache; past this it starts afresh.
constexpr size_t kGlyphCacheLimit = 4096;
// Overlapping glyph pairs are few in any text, so this is rarely reached.
constexpr size_t kClusterCacheLimit = 1024;

// Next code point of UTF-8 text; malformed bytes read as U+FFFD one at a time.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const uint8_t b0 = uint8_t(text[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  uint32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  size_t j = i;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= text.size() || (uint8_t(text[j]) & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (uint8_t(text[j]) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  i = j;
  return cp;
}

std::string_view UpToZero(std::string_view text) {
  const size_t end = text.find('\0');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

FontHolder::~FontHolder() {
  Close();
}

bool FontHolder::Open(const std::filesystem::path& path, int32_t points, int32_t spacing,
                      const std::filesystem::path& fallback) {
  Close();
  spacing_ = spacing;
  font_ = TTF_OpenFont(path.string().c_str(), points);
  if (!font_) return false;
  if (!fallback.empty()) fallback_ = TTF_OpenFont(fallback.string().c_str(), points);
  return true;
}

void FontHolder::Close() {
  // Fonts outlive the text library at process exit; closing them then would touch freed state.
  if (TTF_WasInit()) {
    if (font_) TTF_CloseFont(font_);
    if (fallback_) TTF_CloseFont(fallback_);
  }
  font_ = fallback_ = nullptr;
  ClearGlyphCache();
}

void FontHolder::ClearGlyphCache() {
  glyphs_.clear();
  clusters_.clear();
  placement_ = Placement();
}

int32_t FontHolder::Ascent() const {
  return font_ ? TTF_FontAscent(font_) : 0;
}

int32_t FontHolder::Descent() const {
  return font_ ? TTF_FontDescent(font_) : 0;
}

GlyphBitmap FontHolder::RenderGlyph(uint32_t codepoint) const {
  TTF_Font* face = font_;
  if (!TTF_GlyphIsProvided32(font_, codepoint) && fallback_ &&
      TTF_GlyphIsProvided32(fallback_, codepoint)) {
    face = fallback_;
  }
  GlyphBitmap glyph;
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(face, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) {
    return glyph;
  }
  glyph.advance = advance;
  SDL_Surface* surface = TTF_RenderGlyph32_Blended(face, codepoint, SDL_Color{255, 255, 255, 255});
  if (!surface) return glyph;
  // The library puts the pen at column 0 unless the glyph reaches left of it, and the baseline
  // at the ascent unless the glyph rises above it.
  const int32_t penColumn = std::max(0, -minX);
  const int32_t baselineRow = TTF_FontAscent(face) + std::max(0, maxY - TTF_FontAscent(face));

  // Keep only the inked box.
  int32_t x0 = surface->w, x1 = -1, y0 = surface->h, y1 = -1;
  SDL_LockSurface(surface);
  const auto alphaAt = [&](int32_t x, int32_t y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
    return uint8_t(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
  };
  for (int32_t y = 0; y < surface->h; ++y) {
    for (int32_t x = 0; x < surface->w; ++x) {
      if (alphaAt(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 >= 0) {
    glyph.left = x0 - penColumn;
    glyph.top = y0 - baselineRow;
    glyph.width = x1 - x0 + 1;
    glyph.height = y1 - y0 + 1;
    glyph.alpha.resize(size_t(glyph.width) * glyph.height);
    for (int32_t y = 0; y < glyph.height; ++y) {
      for (int32_t x = 0; x < glyph.width; ++x) {
        glyph.alpha[size_t(y) * glyph.width + x] = alphaAt(x0 + x, y0 + y);
      }
    }
    glyph.ink = InkOf(glyph.alpha.data(), glyph.width, glyph.height);
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return glyph;
}

const GlyphBitmap& FontHolder::Glyph(uint32_t codepoint) {
  // The cache is trimmed only between lines (in Place), so a line's glyph references hold
  // while it is placed however many distinct characters it has.
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  return glyphs_.emplace(codepoint, RenderGlyph(codepoint)).first->second;
}

void FontHolder::Place(std::string_view text, bool keepGlyphs, Placement& out) {
  out.minX = out.width = 0;
  out.glyphs.clear();
  if (!font_) {
    out.above = out.below = 0;
    return;
  }
  text = UpToZero(text);
  if (glyphs_.size() >= kGlyphCacheLimit) glyphs_.clear();
  int64_t pen = 0, minX = 0, maxX = 0;
  out.above = Ascent();
  out.below = TTF_FontHeight(font_) - out.above;  // the library's line height
  bool first = true;
  for (size_t i = 0; i < text.size();) {
    const uint32_t codepoint = NextCodepoint(text, i);
    const GlyphBitmap& glyph = Glyph(codepoint);
    if (!first) pen += spacing_;
    first = false;
    if (glyph.width > 0) {
      minX = std::min(minX, pen + glyph.left);
      maxX = std::max(maxX, pen + glyph.left + glyph.width);
      out.above = std::max(out.above, -glyph.top);
      out.below = std::max(out.below, glyph.top + glyph.height);
      if (keepGlyphs && pen + glyph.left < kMaxLineWidth) {
        out.glyphs.push_back({&glyph, pen, codepoint});
      }
    }
    pen += glyph.advance;
    maxX = std::max(maxX, pen);
  }
  out.minX = minX;
  out.width = std::min<int64_t>(maxX - minX, INT32_MAX);
}

TextLine FontHolder::Layout(std::string_view text) {
  Placement placement;
  Place(text, true, placement);
  TextLine line;
  // Pixels past the widest window are never seen.
  line.width = int32_t(std::min<int64_t>(placement.width, kMaxLineWidth));
  line.height = placement.above + placement.below;
  line.baseline = placement.above;
  if (line.width <= 0 || line.height <= 0) return TextLine();
  line.alpha.assign(size_t(line.width) * line.height, 0);
  for (const PlacedGlyph& placed : placement.glyphs) {
    const GlyphBitmap& g = *placed.glyph;
    const int64_t left = placed.pen + g.left - placement.minX;
    const int32_t top = line.baseline + g.top;
    if (left >= line.width) continue;
    const int32_t visible = int32_t(std::min<int64_t>(g.width, line.width - left));
    for (int32_t y = 0; y < g.height; ++y) {
      uint8_t* row = &line.alpha[size_t(top + y) * line.width + size_t(left)];
      const uint8_t* src = &g.alpha[size_t(y) * g.width];
      // Where tightened glyphs touch, the stronger coverage wins.
      for (int32_t x = 0; x < visible; ++x) row[x] = std::max(row[x], src[x]);
    }
  }
  return line;
}

const FontHolder::Placement& FontHolder::PlaceLine(std::string_view text) {
  if (clusters_.size() >= kClusterCacheLimit) clusters_.clear();
  Place(text, true, placement_);
  return placement_;
}

const FontHolder::Cluster& FontHolder::ClusterOf(const PlacedGlyph* first, size_t count) {
  // The glyphs and their spacing fix the cluster's pixels, so they are its key.
  std::string key;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t codepoint = first[i].codepoint;
    const int64_t offset = first[i].pen - first[0].pen;
    key.append(reinterpret_cast<const char*>(&codepoint), sizeof codepoint);
    key.append(reinterpret_cast<const char*>(&offset), sizeof offset);
  }
  if (auto it = clusters_.find(key); it != clusters_.end()) return it->second;

  int64_t x0 = INT64_MAX, x1 = INT64_MIN;
  int32_t y0 = INT32_MAX, y1 = INT32_MIN;
  for (size_t i = 0; i < count; ++i) {
    const GlyphBitmap& g = *first[i].glyph;
    const int64_t left = first[i].pen - first[0].pen + g.left;
    x0 = std::min(x0, left), x1 = std::max(x1, left + g.width);
    y0 = std::min(y0, g.top), y1 = std::max(y1, g.top + g.height);
  }
  const int32_t width = int32_t(x1 - x0), height = y1 - y0;
  std::vector<uint8_t> alpha(size_t(width) * size_t(height), 0);
  for (size_t i = 0; i < count; ++i) {
    const GlyphBitmap& g = *first[i].glyph;
    const int64_t left = first[i].pen - first[0].pen + g.left - x0;
    for (int32_t y = 0; y < g.height; ++y) {
      uint8_t* row = &alpha[size_t(g.top - y0 + y) * size_t(width) + size_t(left)];
      const uint8_t* src = &g.alpha[size_t(y) * size_t(g.width)];
      // As in a laid-out line: where tightened glyphs touch, the stronger coverage wins.
      for (int32_t x = 0; x < g.width; ++x) row[x] = std::max(row[x], src[x]);
    }
  }
  Cluster cluster{int32_t(x0), y0, InkOf(alpha.data(), width, height)};
  return clusters_.emplace(std::move(key), std::move(cluster)).first->second;
}

void FontHolder::DrawPlaced(const Placement& line, ScreenPicture& picture, int32_t x, int32_t y,
                            uint32_t colour) {
  // Glyph boxes that overlap would blend their shared pixels twice; such neighbours are drawn
  // as one cluster with the stronger coverage, exactly as Layout lays them.
  const std::vector<PlacedGlyph>& glyphs = line.glyphs;
  const int32_t baseline = y + line.above;
  const int64_t origin = int64_t(x) - line.minX;
  for (size_t i = 0; i < glyphs.size();) {
    size_t end = i + 1;
    int64_t right = glyphs[i].pen + glyphs[i].glyph->left + glyphs[i].glyph->width;
    while (end < glyphs.size() && glyphs[end].pen + glyphs[end].glyph->left < right) {
      right = std::max(right, glyphs[end].pen + glyphs[end].glyph->left + glyphs[end].glyph->width);
      ++end;
    }
    if (end == i + 1) {
      const GlyphBitmap& g = *glyphs[i].glyph;
      picture.Text(g.ink, int32_t(origin + glyphs[i].pen + g.left), baseline + g.top, colour);
    } else {
      const Cluster& cluster = ClusterOf(&glyphs[i], end - i);
      picture.Text(cluster.ink, int32_t(origin + glyphs[i].pen + cluster.left),
                   baseline + cluster.top, colour);
    }
    i = end;
  }
}

int32_t FontHolder::Measure(std::string_view text) {
  Placement placement;
  Place(text, false, placement);
  return int32_t(placement.width);
}

std::filesystem::path FindFallbackFont() {
  const std::filesystem::path candidates[] = {
      AssetPath("fonts/ipag.ttf"),
      "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
  };
  for (const auto& path : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

std::filesystem::path GameFontPath() {
  return AssetPath("RobotoMono-Regular.ttf");
}

bool OpenGameFont(FontHolder& holder, int32_t scale) {
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  return holder.Open(GameFontPath(), 12 * scale, -(scale / 4), FindFallbackFont());
}

int32_t LogicalTextWidth(FontHolder& holder, std::string_view text, int32_t scale) {
  return holder.Measure(text) / std::max(1, scale);
}

}  // namespace vyr
