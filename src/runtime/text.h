// Text drawing: the shared font, and drawing and measuring UTF-8 lines on the screen at
// window resolution. Characters the main font lacks (kana, kanji, full-width forms) are taken
// from a Japanese fallback font.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/picture.h"

struct _TTF_Font;

namespace vyr {

// Coverage (0..255) of one glyph's ink, placed relative to the pen on the baseline.
struct GlyphBitmap {
  int32_t left = 0;  // first column, relative to the pen
  int32_t top = 0;   // first row, relative to the baseline (negative: above it)
  int32_t width = 0, height = 0;
  int32_t advance = 0;
  std::vector<uint8_t> alpha;
};

// One laid-out line of text as coverage, in window pixels.
struct TextLine {
  int32_t width = 0, height = 0;
  int32_t baseline = 0;  // row of the baseline
  std::vector<uint8_t> alpha;
};

// A laid-out line as drawing uses it: its ink, and where its baseline lies.
struct InkedLine {
  int32_t width = 0, height = 0;
  int32_t baseline = 0;
  Ink ink;
};

class FontHolder {
 public:
  FontHolder() = default;
  ~FontHolder();
  FontHolder(const FontHolder&) = delete;
  FontHolder& operator=(const FontHolder&) = delete;

  // Opens `path` at `points`, with `spacing` extra pixels between characters, and `fallback`
  // (optional) for the characters that `path` lacks. Closes what was held before. False when
  // the main font did not open (the holder is then empty).
  bool Open(const std::filesystem::path& path, int32_t points, int32_t spacing,
            const std::filesystem::path& fallback);
  void Close();

  _TTF_Font* font() const { return font_; }
  _TTF_Font* fallback() const { return fallback_; }
  int32_t spacing() const { return spacing_; }
  int32_t Ascent() const;
  int32_t Descent() const;  // negative

  // Lays out `text` (UTF-8, up to its first zero byte) as one line.
  TextLine Layout(std::string_view text);
  // Width of that line in window pixels.
  int32_t Measure(std::string_view text);
  // The ink of Layout(text), kept for the lines drawn most recently. The reference holds
  // until the next call.
  const InkedLine& Line(std::string_view text);

  // Glyphs and lines are kept once rendered; the caches hold exactly what the library renders,
  // so a cached line is the same pixels as a fresh one. Clearing drops both.
  void ClearGlyphCache();
  size_t CachedGlyphs() const { return glyphs_.size(); }
  size_t CachedLines() const { return lines_.size(); }

 private:
  struct Placement {
    int64_t minX = 0, width = 0;   // left edge of the ink (<= 0) and the line's width
    int32_t above = 0, below = 0;  // extent above and below the baseline
    std::vector<std::pair<const GlyphBitmap*, int64_t>> glyphs;  // inked glyphs and their pens
  };
  Placement Place(std::string_view text, bool keepGlyphs);
  const GlyphBitmap& Glyph(uint32_t codepoint);
  GlyphBitmap RenderGlyph(uint32_t codepoint) const;

  _TTF_Font* font_ = nullptr;
  _TTF_Font* fallback_ = nullptr;
  int32_t spacing_ = 0;
  std::unordered_map<uint32_t, GlyphBitmap> glyphs_;
  // Most recently drawn first; the index points into the list.
  std::list<std::pair<std::string, InkedLine>> lines_;
  std::unordered_map<std::string, std::list<std::pair<std::string, InkedLine>>::iterator>
      lineIndex_;
  size_t lineBytes_ = 0;
};

extern FontHolder SharedFont;

// The fallback font for Japanese text, or an empty path when none is installed.
std::filesystem::path FindFallbackFont();

// Opens the shared font for a display scale: 12 x scale points, -(scale / 4) pixels between
// characters. Failure is logged and leaves the holder empty (text then draws nothing).
void OpenSharedFont(int32_t scale);

// Draws `text` on the screen in the ScreenGraphics colour (alpha 0 counts as opaque) with the
// baseline at y.
void DrawString(std::string_view text, int32_t x, int32_t y);
// As DrawString, with y the top of the line (the handset's top-left text anchor).
void DrawStringTop(std::string_view text, int32_t x, int32_t y);
// As DrawString, with y the bottom of the line: the baseline sits |descent| / scale higher.
void DrawStringBottom(std::string_view text, int32_t x, int32_t y);
// Width of `text` in logical pixels (0 without a font).
int32_t TextWidth(std::string_view text);

}  // namespace vyr
