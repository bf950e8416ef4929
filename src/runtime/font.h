// The game's font: opening it for a display scale, and laying out and measuring UTF-8 lines
// at window resolution. Characters the main font lacks (kana, kanji, full-width forms) are
// taken from a Japanese fallback font. Shared with the content builder, which measures message
// lines with it; drawing on the screen is in text.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/picture.h"

struct _TTF_Font;

namespace vyr {

// Wider than any window; a longer line is measured in full but laid out only this far.
constexpr int64_t kMaxLineWidth = 16384;

// Coverage (0..255) of one glyph's ink, placed relative to the pen on the baseline.
struct GlyphBitmap {
  int32_t left = 0;  // first column, relative to the pen
  int32_t top = 0;   // first row, relative to the baseline (negative: above it)
  int32_t width = 0, height = 0;
  int32_t advance = 0;
  std::vector<uint8_t> alpha;
  Ink ink;  // the same coverage as runs, as drawing lays it over the screen
};

// One laid-out line of text as coverage, in window pixels.
struct TextLine {
  int32_t width = 0, height = 0;
  int32_t baseline = 0;  // row of the baseline
  std::vector<uint8_t> alpha;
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
  // One line placed for drawing: the box that Layout(text) would fill and the inked glyphs
  // in it. Valid until the next placement.
  struct PlacedGlyph {
    const GlyphBitmap* glyph = nullptr;
    int64_t pen = 0;
    uint32_t codepoint = 0;
  };
  struct Placement {
    int64_t minX = 0, width = 0;      // left edge of the ink (<= 0) and the line's width
    int32_t above = 0, below = 0;     // extent above and below the baseline
    std::vector<PlacedGlyph> glyphs;  // inked glyphs and their pens
  };
  const Placement& PlaceLine(std::string_view text);
  // Lays a placed line over `picture` with the top-left of its box at window pixel (x, y), in
  // `colour`: the same pixels as the ink of Layout(text) drawn there, built from the glyphs'
  // own inks so that a line never drawn before costs no more than its glyphs.
  void DrawPlaced(const Placement& line, ScreenPicture& picture, int32_t x, int32_t y,
                  uint32_t colour);

  // Glyphs, and runs of glyphs whose ink overlaps, are kept once rendered; the caches hold
  // exactly what the library renders, so cached text is the same pixels as fresh text.
  // Clearing drops both.
  void ClearGlyphCache();
  size_t CachedGlyphs() const { return glyphs_.size(); }
  size_t CachedClusters() const { return clusters_.size(); }

 private:
  // Glyphs next to each other whose inked columns overlap, merged as Layout merges them; its
  // ink is placed from the first glyph's pen.
  struct Cluster {
    int32_t left = 0, top = 0;  // relative to the first glyph's pen and the baseline
    Ink ink;
  };
  void Place(std::string_view text, bool keepGlyphs, Placement& out);
  const GlyphBitmap& Glyph(uint32_t codepoint);
  const Cluster& ClusterOf(const PlacedGlyph* first, size_t count);
  GlyphBitmap RenderGlyph(uint32_t codepoint) const;

  _TTF_Font* font_ = nullptr;
  _TTF_Font* fallback_ = nullptr;
  int32_t spacing_ = 0;
  std::unordered_map<uint32_t, GlyphBitmap> glyphs_;
  // Keyed by the glyphs' code points and their pens relative to the first.
  std::unordered_map<std::string, Cluster> clusters_;
  Placement placement_;  // reused between lines, so drawing a line allocates nothing
};

// The fallback font for Japanese text, or an empty path when none is installed.
std::filesystem::path FindFallbackFont();

// The game's text font: RobotoMono-Regular.ttf in the assets folder.
std::filesystem::path GameFontPath();

// Opens the game's font for a display scale: 12 x scale points, -(scale / 4) pixels between
// characters, initialising the text library first if nobody has. False when the font did not
// open (the holder is then empty).
bool OpenGameFont(FontHolder& holder, int32_t scale);

// Width of `text` in logical pixels for a font opened for `scale`: the window pixels divided
// by the scale, truncated. The game's TextWidth and the content builder's line check both
// measure this way, so what the builder accepts is what the game draws.
int32_t LogicalTextWidth(FontHolder& holder, std::string_view text, int32_t scale);

}  // namespace vyr
