// Sprite sheets and palettes: the two image packs, the frame and animation table block, and the
// palette set block, all from one readable sheet list.
#include <fmt/format.h>

#include "build.h"
#include "image.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds four kinds of output from JSON lists: image pack A, image pack B, the block of frame and
// animation tables, and the block of palette sets. SheetImages and SheetTables both go through
// ReadSheets, which makes the pictures and checks frames against picture sizes and animation steps
// against the frame count, so the packs and the tables come from the same checked list.
// PaletteSets reads a separate file. The outputs hold counts or byte lengths but no offsets, so
// the order of writing is part of the format and a reader has to add up or walk past what comes
// before.
constexpr int kSheetCount = 57;        // image slots 0..56
constexpr int kFrameTableSheets = 56;  // frame tables for sheets 0..55
constexpr int kAnimatedSheets = 42;    // animations for sheets 0..41
constexpr int kSkippedWords = 56;      // leading words of the table block
constexpr int kPaletteSets = 98;

// The range is tested on the 64-bit value, before narrowing to int could change it.
int Int(const json& v, const std::string& where) {
  if (!v.is_number_integer()) throw PackError(where + ": expected a whole number");
  int64_t n = v.get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) throw PackError(where + ": out of range");
  return int(n);
}

// Both limits are inclusive, so equal limits ask for an exact number of values.
std::vector<int> Ints(const json& v, size_t minCount, size_t maxCount, const std::string& where) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount)
    throw PackError(fmt::format("{}: expected {} to {} whole numbers", where, minCount, maxCount));
  std::vector<int> out;
  for (size_t i = 0; i < v.size(); ++i) out.push_back(Int(v[i], where));
  return out;
}

// The sheet list, with each picture made once and its size known for checking frames.
struct Sheet {
  // Stays empty for a slot without a picture; SheetImages tests for that and puts the placeholder
  // there.
  Bytes gif;
  // Both stay 0 without an image, and then only frames of zero size at 0, 0 pass the bounds check.
  int width = 0, height = 0;
  // Each frame is x, y, width, height, dx, dy, in the order the table block stores them.
  std::vector<std::array<int, 6>> frames;
  // One list of steps per animation. The first number of a step is an index into frames; the other
  // two are passed on as given.
  std::vector<std::vector<std::array<int, 3>>> animations;
};

// A transparent 1 by 1 picture for slots the content leaves empty, so that every pack image
// still decodes.
Bytes PlaceholderGif() {
  Raster r;
  r.width = r.height = 1;
  r.pixels = {0};
  return EncodeGif(r, "placeholder");
}

// Expands the list into consecutively numbered frames. An array or "frame" adds one, "grid" adds a
// run, and "at" moves the next number forward first, so it can stand alone or together with either
// of them. Animations refer to these numbers, so inserting an entry shifts the ones after it
// unless a later "at" fixes them.
std::vector<std::array<int, 6>> ReadFrames(const json& list, int width, int height,
                                           const std::string& where) {
  std::vector<std::array<int, 6>> frames;
  if (list.is_null()) return frames;
  if (!list.is_array()) throw PackError(where + ": expected a list");
  auto add = [&](const std::vector<int>& v, const std::string& at) {
    // The last two values are optional, and a frame of four numbers gets 0 for both.
    std::array<int, 6> f{v[0], v[1], v[2], v[3], v.size() > 4 ? v[4] : 0, v.size() > 5 ? v[5] : 0};
    if (f[2] < 0 || f[3] < 0 || f[0] < 0 || f[1] < 0 || f[0] + f[2] > width || f[1] + f[3] > height)
      throw PackError(fmt::format("{}: frame {} ({}, {}, {}x{}) lies outside the {}x{} picture", at,
                                  frames.size(), f[0], f[1], f[2], f[3], width, height));
    frames.push_back(f);
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const json& item = list[i];
    std::string at = fmt::format("{}[{}]", where, i);
    if (item.is_array()) {
      add(Ints(item, 4, 6, at), at);
      continue;
    }
    if (!item.is_object()) throw PackError(at + ": a frame is [x, y, w, h, dx, dy] or an object");
    if (item.contains("at")) {
      int n = Int(item["at"], at + ".at");
      // Numbers can only move forward, so frames already added are never dropped by the resize
      // below.
      if (n < int(frames.size()) || n > 100000)
        throw PackError(
            fmt::format("{}.at: frame {} is before the next free frame {}", at, n, frames.size()));
      // Fills the gap with all-zero frames, which skip the bounds check in add. With 3 frames so
      // far, "at": 10 makes frames 3..9 zero and the next one 10.
      frames.resize(size_t(n), std::array<int, 6>{});
    }
    if (item.contains("frame")) {
      add(Ints(item["frame"], 4, 6, at + ".frame"), at);
    } else if (item.contains("grid")) {
      auto g = Ints(item["grid"], 4, 4, at + ".grid");
      int count = Int(item.value("count", json(1)), at + ".count");
      // Without "columns" the whole run lies in one row, and without "step" the cells touch each
      // other.
      int columns = Int(item.value("columns", json(count)), at + ".columns");
      auto step = Ints(item.value("step", json::array({g[2], g[3]})), 2, 2, at + ".step");
      auto offset = Ints(item.value("offset", json::array({0, 0})), 2, 2, at + ".offset");
      if (count < 0 || count > 10000 || columns <= 0)
        throw PackError(at + ": count 0..10000 and columns above 0");
      // Cells run left to right, then down. With grid [0, 0, 16, 24], count 5 and columns 3, k = 4
      // is column 1 of row 1, so its frame starts at (16, 24).
      for (int k = 0; k < count; ++k)
        add({g[0] + (k % columns) * step[0], g[1] + (k / columns) * step[1], g[2], g[3], offset[0],
             offset[1]},
            at);
    } else if (!item.contains("at")) {
      throw PackError(at + ": expected \"frame\", \"grid\" or \"at\"");
    }
  }
  return frames;
}

// Returns all 57 slots whatever the file lists; a slot not mentioned stays empty. Within a sheet
// the image is handled first, then frames, then animations, because each check needs the result of
// the one before. The order of keys in the JSON does not matter.
std::vector<Sheet> ReadSheets(const json& spec, const fs::path& baseDir, const std::string& where) {
  if (!spec.is_string()) throw PackError(where + ": name the sheet list file");
  fs::path path = baseDir / spec.get<std::string>();
  json doc = ReadJson(path);
  // The conditional yields a copy, not a reference into doc, and binding it to a const reference
  // keeps that copy alive to the end of the function.
  const json& sheets = doc.contains("sheets") ? doc["sheets"] : json();
  if (!sheets.is_object()) throw PackError(path.string() + ": expected {\"sheets\": {...}}");
  std::vector<Sheet> out(kSheetCount);
  for (const auto& [key, value] : sheets.items()) {
    std::string at = fmt::format("{}: sheets.{}", path.string(), key);
    int s = -1;
    // Comparing with the plain decimal text refuses spellings such as "07", so two keys cannot
    // mean the same slot.
    for (int k = 0; k < kSheetCount; ++k)
      if (key == std::to_string(k)) s = k;
    if (s < 0) throw PackError(at + ": sheet numbers are 0..56");
    Sheet& sheet = out[size_t(s)];
    if (value.contains("image")) {
      sheet.gif = MakeGif(value["image"], path.parent_path(), at + ".image");
      // Logical screen size, little-endian at bytes 6..9 of every GIF.
      sheet.width = sheet.gif[6] | sheet.gif[7] << 8;
      sheet.height = sheet.gif[8] | sheet.gif[9] << 8;
    }
    if (value.contains("frames")) {
      if (s >= kFrameTableSheets) throw PackError(at + ": sheet 56 has no frame table");
      sheet.frames = ReadFrames(value["frames"], sheet.width, sheet.height, at + ".frames");
    }
    if (value.contains("animations")) {
      if (s >= kAnimatedSheets) throw PackError(at + ": only sheets 0..41 have animations");
      const json& anims = value["animations"];
      if (!anims.is_array()) throw PackError(at + ".animations: expected a list");
      for (size_t a = 0; a < anims.size(); ++a) {
        std::string aw = fmt::format("{}.animations[{}]", at, a);
        if (!anims[a].is_array()) throw PackError(aw + ": a list of steps");
        std::vector<std::array<int, 3>> steps;
        for (const auto& step : anims[a]) {
          if (step.is_number_integer()) {
            // A bare number n is short for [n, 0, 0].
            steps.push_back({Int(step, aw), 0, 0});
          } else {
            auto v = Ints(step, 3, 3, aw + " step");
            steps.push_back({v[0], v[1], v[2]});
          }
          if (steps.back()[0] >= int(sheet.frames.size()))
            throw PackError(
                fmt::format("{}: frame {} is not a frame of the sheet", aw, steps.back()[0]));
        }
        sheet.animations.push_back(std::move(steps));
      }
    }
    for (const auto& [k, v] : value.items())
      if (k != "image" && k != "frames" && k != "animations" && k != "note")
        throw PackError(fmt::format("{}: unknown key \"{}\"", at, k));
  }
  return out;
}

// Writes one big-endian byte length per slot, then the GIFs end to end in the same order. A
// picture's start is the size of the length table plus the lengths before it.
Bytes SheetImages(const json& value, const fs::path& baseDir, const std::string& where) {
  if (!value.is_object() || !value.contains("sheets") || !value.contains("pack"))
    throw PackError(where + ": expected {\"sheets\": FILE, \"pack\": \"A\" or \"B\"}");
  std::string which = value["pack"];
  if (which != "A" && which != "B") throw PackError(where + ".pack: \"A\" or \"B\"");
  auto sheets = ReadSheets(value["sheets"], baseDir, where + ".sheets");
  // Pack A: sheets 0..41 under 42 length words; pack B: sheets 42..56 under 16 words, the last
  // of which is unused and written as 0.
  int first = which == "A" ? 0 : 42, used = which == "A" ? 42 : 15, words = which == "A" ? 42 : 16;
  Bytes placeholder = PlaceholderGif();
  Bytes table, data;
  for (int i = 0; i < words; ++i) {
    if (i >= used) {
      AppendBE32(table, 0);
      continue;
    }
    // For pack B, i = 14 picks sheet 56, the last one; i = 15 has already been written as 0 above.
    const Bytes& gif =
        sheets[size_t(first + i)].gif.empty() ? placeholder : sheets[size_t(first + i)].gif;
    AppendBE32(table, int64_t(gif.size()));
    Append(data, gif);
  }
  Append(table, data);
  return table;
}

Bytes SheetTables(const json& value, const fs::path& baseDir, const std::string& where) {
  auto sheets = ReadSheets(value, baseDir, where);
  Bytes out;
  for (int i = 0; i < kSkippedWords; ++i) AppendBE32(out, 0);
  for (int s = 0; s < kFrameTableSheets; ++s) {
    const Sheet& sheet = sheets[size_t(s)];
    AppendBE32(out, int64_t(sheet.frames.size()));
    for (const auto& f : sheet.frames)
      for (int v : f) AppendBE32(out, v);
    // Sheets 42..55 get no animation count at all, not even a zero, so the next sheet's frame
    // count follows directly.
    if (s < kAnimatedSheets) {
      AppendBE32(out, int64_t(sheet.animations.size()));
      for (const auto& steps : sheet.animations) {
        AppendBE32(out, int64_t(steps.size()));
        for (const auto& st : steps)
          for (int v : st) AppendBE32(out, v);
      }
    }
  }
  return out;
}

// Writes 98 lengths, then the colours of all sets end to end, three bytes each. Sets the file
// leaves out have length 0 and add no data.
Bytes PaletteSets(const json& value, const fs::path& baseDir, const std::string& where) {
  if (!value.is_string()) throw PackError(where + ": name the palette file");
  fs::path path = baseDir / value.get<std::string>();
  json doc = ReadJson(path);
  const json& sets = doc.contains("sets") ? doc["sets"] : json();
  if (!sets.is_object()) throw PackError(path.string() + ": expected {\"sets\": {...}}");
  std::vector<Bytes> colours(kPaletteSets);
  for (const auto& [key, list] : sets.items()) {
    std::string at = fmt::format("{}: sets.{}", path.string(), key);
    int p = -1;
    for (int k = 0; k < kPaletteSets; ++k)
      if (key == std::to_string(k)) p = k;
    if (p < 0) throw PackError(at + ": set numbers are 0..97");
    if (!list.is_array() || list.size() > 255)
      throw PackError(at + ": a list of up to 255 colours");
    for (const auto& c : list) {
      uint32_t rgb = ParseColour(c, at);
      // Tested on the whole value, before the bits above the three colour bytes are dropped.
      if (rgb == 0) throw PackError(at + ": a palette set holds no transparent colour");
      colours[size_t(p)].push_back(uint8_t(rgb >> 16));
      colours[size_t(p)].push_back(uint8_t(rgb >> 8));
      colours[size_t(p)].push_back(uint8_t(rgb));
    }
  }
  Bytes out;
  // The length counts bytes, not colours: a set of 4 colours is written as 12.
  for (const auto& c : colours) AppendBE32(out, int64_t(c.size()));
  for (const auto& c : colours) Append(out, c);
  return out;
}

// All three generators are registered during static initialisation, each under the name given
// here.
const bool kRegistered = [] {
  RegisterGenerator("sheet_images", SheetImages);
  RegisterGenerator("sheet_tables", SheetTables);
  RegisterGenerator("palettes", PaletteSets);
  return true;
}();

}  // namespace
}  // namespace pack
