// Drawing, PNG reading and GIF writing for the content's pictures.
#include "image.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <fmt/format.h>

#include "font.h"

namespace pack {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Transparency is the whole word 0, not just alpha 0, so pixels can be compared with it directly.
// Drawing a shape in this colour writes 0 over what was there and so cuts a hole.
constexpr uint32_t kTransparent = 0;

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError(fmt::format("cannot read {}", path.string()));
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Null is refused as well, so a key looked up with a json() default must be present. A value such
// as 3.0 counts as floating point and fails.
int Int(const json& v, const std::string& where) {
  if (!v.is_number_integer()) throw PackError(fmt::format("{}: expected a whole number", where));
  return v.get<int>();
}

std::vector<int> Ints(const json& v, size_t count, const std::string& where) {
  if (!v.is_array() || v.size() != count)
    throw PackError(fmt::format("{}: expected {} whole numbers", where, count));
  std::vector<int> out;
  for (size_t i = 0; i < count; ++i) out.push_back(Int(v[i], where));
  return out;
}

// Draws into a Raster it does not own, which must outlive it and have its pixels allocated
// already. Colours replace what is there; nothing is blended.
struct Canvas {
  Raster& r;
  void Put(int x, int y, uint32_t c) {
    // Clipping happens here, pixel by pixel, so shapes may lie partly or wholly outside the
    // picture and the drawing code needs no bounds checks of its own.
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
    r.pixels[size_t(y) * r.width + x] = c;
  }
  void Fill(int x, int y, int w, int h, uint32_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(i, j, c);
  }
  // Bresenham's line in integers, for all directions and with both end points drawn. dy is kept
  // negative, so err weighs the two axes against each other. From (0,0) to (2,1), err starts at 2
  // - 1 = 1 and the pixels are (0,0), (1,1) and (2,1). Equal end points give one pixel.
  void Line(int x0, int y0, int x1, int y1, uint32_t c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Put(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
};

// Mixes the three colour channels num/den of the way from a to b, dropping fractions; den must not
// be 0. From 0 to 255 with 1/7 a channel becomes 36. Alpha is set to opaque whatever the inputs
// hold, so a transparent end counts as black.
uint32_t Lerp(uint32_t a, uint32_t b, int num, int den) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= uint32_t(ca + (cb - ca) * num / den) << shift;
  }
  return out;
}

// The kind of shape is the first known key in the order tested below, and further kind keys in the
// same object are ignored. A given "color" is parsed before that, so a bad one is an error even
// for kinds that do not use it.
void DrawShape(Canvas& cv, const json& shape, const fs::path& baseDir, const std::string& where) {
  if (!shape.is_object()) throw PackError(where + ": a shape is an object");
  uint32_t colour =
      shape.contains("color") ? ParseColour(shape["color"], where + ".color") : 0xFF000000;
  if (shape.contains("fill")) {
    auto v = Ints(shape["fill"], 4, where + ".fill");
    cv.Fill(v[0], v[1], v[2], v[3], colour);
  } else if (shape.contains("frame")) {
    // The frame lies inside its rectangle: [2, 3, 5, 4] draws columns 2 and 6 and rows 3 and 6.
    // The corners are drawn twice, which changes nothing as colours replace each other.
    auto v = Ints(shape["frame"], 4, where + ".frame");
    cv.Fill(v[0], v[1], v[2], 1, colour);
    cv.Fill(v[0], v[1] + v[3] - 1, v[2], 1, colour);
    cv.Fill(v[0], v[1], 1, v[3], colour);
    cv.Fill(v[0] + v[2] - 1, v[1], 1, v[3], colour);
  } else if (shape.contains("line")) {
    auto v = Ints(shape["line"], 4, where + ".line");
    cv.Line(v[0], v[1], v[2], v[3], colour);
  } else if (shape.contains("disc") || shape.contains("ring")) {
    bool ring = shape.contains("ring");
    auto v = Ints(ring ? shape["ring"] : shape["disc"], 3, where);
    // The loops cover the square around the centre and test squared distances. With r = 2 the
    // outer limit is 6, which keeps (2,1) at 5 and drops (2,2) at 8. A ring also needs more than 1
    // * 1 + 1 = 2, which leaves the middle 3 by 3 pixels undrawn.
    int r = v[2];
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x) {
        int d = x * x + y * y;
        // r * r + r rounds the edge to whole pixels without lone points at the four ends.
        if (d <= r * r + r && (!ring || d > (r - 1) * (r - 1) + (r - 1)))
          cv.Put(v[0] + x, v[1] + y, colour);
      }
  } else if (shape.contains("polygon")) {
    const json& pts = shape["polygon"];
    if (!pts.is_array() || pts.size() < 3)
      throw PackError(where + ".polygon: three points or more");
    std::vector<std::pair<double, double>> p;
    for (const auto& pt : pts) {
      auto v = Ints(pt, 2, where + ".polygon");
      p.emplace_back(v[0], v[1]);
    }
    // Tests the centre of each canvas pixel by the even-odd rule, so a region the outline encloses
    // twice stays unfilled. A square with corners at 0 and 4 fills pixels 0..3 in both directions.
    for (int y = 0; y < cv.r.height; ++y)
      for (int x = 0; x < cv.r.width; ++x) {
        double px = x + 0.5, py = y + 0.5;
        bool inside = false;
        // j trails i and starts at the last point, which closes the outline. Points are whole
        // numbers and py ends in .5, so no vertex lies on the tested row. Horizontal edges fail
        // the first test, which keeps the division below from dividing by zero.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
          if ((p[i].second > py) != (p[j].second > py) &&
              px < (p[j].first - p[i].first) * (py - p[i].second) / (p[j].second - p[i].second) +
                       p[i].first)
            inside = !inside;
        }
        if (inside) cv.Put(x, y, colour);
      }
  } else if (shape.contains("text")) {
    if (!shape["text"].is_string()) throw PackError(where + ".text: expected a string");
    std::string text = shape["text"];
    auto at = Ints(shape.value("at", json::array({0, 0})), 2, where + ".at");
    int scale = shape.contains("scale") ? Int(shape["scale"], where + ".scale") : 1;
    int spacing = shape.contains("spacing") ? Int(shape["spacing"], where + ".spacing") : 1;
    int x = at[0];
    // The text is taken byte by byte, so a character of several UTF-8 bytes is looked up as
    // separate bytes.
    for (char ch : text) {
      const auto* glyph = FindGlyph(ch);
      if (!glyph) throw PackError(fmt::format("{}.text: no glyph for '{}'", where, ch));
      for (int gy = 0; gy < kGlyphHeight; ++gy)
        for (int gx = 0; gx < kGlyphWidth; ++gx)
          if ((*glyph)[gy][gx] == '#')
            cv.Fill(x + gx * scale, at[1] + gy * scale, scale, scale, colour);
      // Spacing is in font pixels and grows with the scale: at scale 2 with spacing 1, a glyph at
      // x = 10 is followed by one at 10 + (5 + 1) * 2 = 22.
      x += (kGlyphWidth + spacing) * scale;
    }
  } else if (shape.contains("pixels")) {
    const json& rows = shape["pixels"];
    auto at = Ints(shape.value("at", json::array({0, 0})), 2, where + ".at");
    std::map<char, uint32_t> keys;
    if (shape.contains("keys")) {
      for (const auto& [k, v] : shape["keys"].items()) {
        if (k.size() != 1) throw PackError(where + ".keys: each key is one character");
        keys[k[0]] = ParseColour(v, where + ".keys." + k);
      }
    }
    if (!rows.is_array()) throw PackError(where + ".pixels: expected a list of rows");
    for (size_t y = 0; y < rows.size(); ++y) {
      if (!rows[y].is_string()) throw PackError(where + ".pixels: rows are strings");
      std::string row = rows[y];
      for (size_t x = 0; x < row.size(); ++x) {
        char ch = row[x];
        // '.' and space leave the canvas as it is and are tested before the keys, so giving them a
        // colour has no effect. A key set to "transparent" differs: it clears the pixel.
        if (ch == '.' || ch == ' ') continue;
        auto it = keys.find(ch);
        if (it == keys.end())
          throw PackError(fmt::format("{}.pixels: '{}' has no colour in keys", where, ch));
        cv.Put(at[0] + int(x), at[1] + int(y), it->second);
      }
    }
  } else if (shape.contains("gradient")) {
    auto v = Ints(shape["gradient"], 4, where + ".gradient");
    uint32_t from = ParseColour(shape.value("from", json("#000000")), where + ".from");
    uint32_t to = ParseColour(shape.value("to", json("#ffffff")), where + ".to");
    int bands = shape.contains("bands") ? Int(shape["bands"], where + ".bands") : 8;
    // Two bands are the minimum because bands - 1 is the divisor in Lerp, and the height divides
    // in the loop.
    if (bands < 2 || v[3] <= 0) throw PackError(where + ".gradient: two bands or more");
    for (int j = 0; j < v[3]; ++j) {
      // Rows are grouped into bands from top to bottom. With 16 rows and 4 bands, rows 0..3 are
      // band 0 in the colour "from", and rows 12..15 are band 3, exactly "to". With fewer rows
      // than bands some are skipped: 4 rows and 8 bands use 0, 2, 4 and 6.
      int band = j * bands / v[3];
      cv.Fill(v[0], v[1] + j, v[2], 1, Lerp(from, to, band, bands - 1));
    }
  } else if (shape.contains("picture")) {
    // The nested picture is rendered on its own and then copied in. Just its pixels are used; a
    // palette order it lists does not reach the outer picture.
    Raster sub;
    const json& spec = shape["picture"];
    if (spec.is_string() && fs::path(spec.get<std::string>()).extension() == ".png") {
      sub = ReadPng(baseDir / spec.get<std::string>());
    } else if (spec.is_string()) {
      fs::path p = baseDir / spec.get<std::string>();
      json d;
      try {
        d = json::parse(ReadAll(p));
      } catch (const json::exception& e) {
        throw PackError(fmt::format("{}: {}", p.string(), e.what()));
      }
      // Paths inside a drawing file are relative to that file's own folder, while an inline
      // drawing keeps the base folder of its parent.
      sub = DrawPicture(d, p.parent_path(), p.string());
    } else {
      sub = DrawPicture(spec, baseDir, where + ".picture");
    }
    auto at = Ints(shape.value("at", json::array({0, 0})), 2, where + ".at");
    for (int y = 0; y < sub.height; ++y)
      for (int x = 0; x < sub.width; ++x) {
        uint32_t c = sub.pixels[size_t(y) * sub.width + x];
        // Transparent pixels are skipped, so what was drawn earlier shows through the nested
        // picture.
        if (c != kTransparent) cv.Put(at[0] + x, at[1] + y, c);
      }
  } else {
    throw PackError(where +
                    ": unknown shape (fill, frame, line, disc, ring, polygon, text, "
                    "pixels, gradient, picture)");
  }
}

}  // namespace

uint32_t ParseColour(const json& value, const std::string& where) {
  if (!value.is_string()) throw PackError(where + ": a colour is \"#rrggbb\" or \"transparent\"");
  std::string s = value;
  if (s == "transparent" || s == "none") return kTransparent;
  // The digits are checked first because std::stoul would also take a sign, leading spaces or an
  // 0x prefix, and would stop quietly at a bad character. "#ff8000" becomes 0xFFFF8000.
  if (s.size() != 7 || s[0] != '#' ||
      s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    throw PackError(fmt::format("{}: bad colour \"{}\" (use #rrggbb)", where, s));
  return 0xFF000000u | static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

Raster DrawPicture(const json& d, const fs::path& baseDir, const std::string& where) {
  if (!d.is_object()) throw PackError(where + ": a drawing is an object");
  Raster r;
  r.width = Int(d.value("width", json()), where + ".width");
  r.height = Int(d.value("height", json()), where + ".height");
  // The limit applies to each side and keeps a picture to at most 4096 * 4096 pixels, before the
  // pixel memory is allocated.
  if (r.width <= 0 || r.height <= 0 || r.width > 4096 || r.height > 4096)
    throw PackError(where + ": width and height must be 1..4096");
  uint32_t bg = ParseColour(d.value("background", json("transparent")), where + ".background");
  r.pixels.assign(size_t(r.width) * r.height, bg);
  if (d.contains("palette")) {
    for (const auto& c : d["palette"]) r.palette.push_back(ParseColour(c, where + ".palette"));
  }
  Canvas cv{r};
  const json shapes = d.value("shapes", json::array());
  // Shapes are drawn in list order, so a later one covers an earlier one.
  for (size_t i = 0; i < shapes.size(); ++i)
    DrawShape(cv, shapes[i], baseDir, fmt::format("{}.shapes[{}]", where, i));
  return r;
}

// Uses libpng's simplified interface, which converts the input to one pixel format. The file bytes
// must stay in memory until the finishing call, because the first call reads just the header. The
// palette is left empty, so EncodeGif numbers the colours as they appear.
Raster ReadPng(const fs::path& path) {
  Bytes file = ReadAll(path);
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size()))
    throw PackError(fmt::format("{}: not a PNG file ({})", path.string(), img.message));
  img.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  Raster r;
  r.width = int(img.width);
  r.height = int(img.height);
  r.pixels.resize(size_t(r.width) * r.height);
  if (!png_image_finish_read(&img, nullptr, r.pixels.data(), 0, nullptr))
    throw PackError(fmt::format("{}: {}", path.string(), img.message));
  // GIF has no partial transparency, so alpha is split at half: 127 becomes fully transparent and
  // 128 fully opaque. Storing 0 also drops the colour hidden under transparent pixels, which would
  // otherwise take up palette entries.
  for (auto& p : r.pixels)
    if ((p >> 24) < 128)
      p = kTransparent;
    else
      p |= 0xFF000000;
  return r;
}

namespace {
// giflib's output callback. UserData is the Bytes pointer given to EGifOpen, and returning the
// full length tells giflib that the write succeeded.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}
}  // namespace

Bytes EncodeGif(const Raster& r, const std::string& where) {
  std::vector<uint32_t> palette = r.palette;
  std::map<uint32_t, int> index;
  // emplace keeps the first index of a repeated colour, while the repeat still takes up its slot,
  // so the listed palette positions do not shift.
  for (size_t i = 0; i < palette.size(); ++i) index.emplace(palette[i], int(i));
  for (uint32_t p : r.pixels)
    if (!index.count(p)) {
      index.emplace(p, int(palette.size()));
      palette.push_back(p);
    }
  if (palette.size() > 256)
    throw PackError(fmt::format("{}: {} colours; a GIF holds at most 256 (transparent included)",
                                where, palette.size()));
  // A GIF colour table has a power of two of entries, at least 2. Five colours give a table of 8,
  // and the spare entries stay black.
  int mapSize = 2;
  while (mapSize < int(palette.size())) mapSize *= 2;
  std::vector<GifColorType> colours(mapSize, GifColorType{0, 0, 0});
  int transparent = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    uint32_t c = palette[i];
    if (c == kTransparent) transparent = int(i);
    colours[i] = GifColorType{GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
  }

  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &err);
  if (!gif) throw PackError(fmt::format("{}: GIF writer: {}", where, GifErrorString(err)));
  ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
  bool ok = map != nullptr;
  // Must come before EGifPutScreenDesc, which writes the file signature; the transparency
  // extension below belongs to GIF89a.
  EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, r.width, r.height, GifBitSize(mapSize), 0, map) == GIF_OK;
  // The graphics control block applies to the image that follows it, so it has to be written
  // before the image descriptor. It is left out when no palette entry is transparent.
  if (ok && transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = 0;
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, r.width, r.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(r.width);
  for (int y = 0; ok && y < r.height; ++y) {
    // Each pixel colour was entered in index above, so the lookup finds an entry and does not add
    // one.
    for (int x = 0; x < r.width; ++x)
      line[x] = GifPixelType(index[r.pixels[size_t(y) * r.width + x]]);
    ok = EGifPutLine(gif, line.data(), r.width) == GIF_OK;
  }
  // The error code is saved first because EGifCloseFile frees gif. Closing is done after a failure
  // too, and it can fail itself, as it writes the end of the file; an earlier error takes
  // precedence.
  int code = ok ? GIF_OK : gif->Error;
  if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
    ok = false;
    code = err;
  }
  GifFreeMapObject(map);
  if (!ok) throw PackError(fmt::format("{}: GIF writer: {}", where, GifErrorString(code)));
  return out;
}

// Inline drawings resolve paths against baseDir and a .json file against its own folder. Errors
// about a file's content name the file, not the manifest key. Extensions are compared exactly, so
// ".PNG" is refused.
Bytes MakeGif(const json& spec, const fs::path& baseDir, const std::string& where) {
  if (spec.is_object()) return EncodeGif(DrawPicture(spec, baseDir, where), where);
  if (!spec.is_string()) throw PackError(where + ": an image is a file name or a drawing");
  fs::path p = baseDir / spec.get<std::string>();
  std::string ext = p.extension().string();
  if (ext == ".gif") {
    Bytes b = ReadAll(p);
    // A .gif is passed through byte for byte after a look at its six-byte signature; its size,
    // colours and frames are not examined.
    if (b.size() < 6 || (std::memcmp(b.data(), "GIF87a", 6) && std::memcmp(b.data(), "GIF89a", 6)))
      throw PackError(p.string() + ": not a GIF file");
    return b;
  }
  if (ext == ".png") return EncodeGif(ReadPng(p), p.string());
  if (ext == ".json") {
    json d;
    try {
      d = json::parse(ReadAll(p));
    } catch (const json::exception& e) {
      throw PackError(fmt::format("{}: {}", p.string(), e.what()));
    }
    return EncodeGif(DrawPicture(d, p.parent_path(), p.string()), p.string());
  }
  throw PackError(fmt::format("{}: images are .gif, .png or .json drawings", p.string()));
}

}  // namespace pack
