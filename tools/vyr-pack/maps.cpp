// Field areas from readable sources: a list of area files, each a map drawn as a text grid (one
// character per cell code) with its exits, pick-ups, doors and event points. Three outputs
// share the list: the map block (segment 6), the area-wide tables (segment 7) and the area
// records of the scenario area.
#include <fmt/format.h>

#include <map>

#include "build.h"
#include "image.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Area numbers run 0..68. Every generator below writes all 69 slots and puts zeros where the list
// has no such area, so an area's data can be found from its number alone.
constexpr int kAreas = 69;
constexpr int kColumns = 24;
constexpr int kRows = 18;
// Two 4-bit cells share a byte, so one map takes 24 * 18 / 2 = 216 bytes.
constexpr int kMapBytes = kColumns * kRows / 2;
// Twelve 32-bit words, the length of Area::record. 69 records make 3312 bytes, exactly the room of
// the "areas" region in layout.h, so neither number can change alone.
constexpr int kRecordBytes = 48;
constexpr int kBackdrops = 14;
constexpr int kEncounters = 9;

// Cell codes by grid character.
const std::map<char, int>& CellCodes() {
  static const std::map<char, int> codes = {
      {'#', 0}, {'.', 1}, {':', 2},  {'<', 3},  {'^', 4},  {'>', 5},  {'v', 6},  {'7', 7},
      {'8', 8}, {'9', 9}, {'0', 10}, {'W', 11}, {'A', 12}, {'B', 13}, {'C', 14}, {'D', 15},
  };
  return codes;
}

// The range is checked on the 64-bit value, before narrowing to int. The bit packing below relies
// on these limits: a value over its range would spill into the neighbouring field.
int Int(const json& v, int min, int max, const std::string& where) {
  if (!v.is_number_integer()) throw PackError(where + ": expected a whole number");
  int64_t n = v.get<int64_t>();
  if (n < min || n > max)
    throw PackError(fmt::format("{}: {} is outside {}..{}", where, n, min, max));
  return int(n);
}

// Only a missing key gives the fallback. A key that is present with null or text still goes
// through Int and is an error.
int Optional(const json& obj, const char* key, int fallback, int min, int max,
             const std::string& where) {
  return obj.contains(key) ? Int(obj[key], min, max, where + "." + key) : fallback;
}

// One area, already packed into output words by ReadArea; only the cells stay unpacked, one code
// per element, until FieldMaps joins them in pairs.
struct Area {
  std::array<int, kColumns * kRows> cells{};
  uint32_t areaWord = 0;
  // Nine encounter numbers of 10 bits, three to a word, the first in the lowest bits.
  std::array<uint32_t, 3> encounterWords{};
  // Words 0..1 hold the exits, 2..5 the pick-ups, 6..7 the doors and 8..11 the event points.
  // Unused slots stay 0. AreaPoints relies on this order.
  std::array<uint32_t, 12> record{};
};

struct AreaList {
  std::array<uint32_t, kBackdrops> backdrops{};
  // Holds only the areas the list names, so the generators test count(n) before at(n).
  std::map<int, Area> areas;
};

// The position of an object's mark in the grid; the cell under it becomes floor.
std::pair<int, int> Mark(Area& area, const std::vector<std::string>& grid, const json& item,
                         const std::string& where) {
  if (!item.contains("mark") || !item["mark"].is_string() ||
      item["mark"].get<std::string>().size() != 1)
    throw PackError(where + ".mark: give the one grid character that marks it");
  const char mark = item["mark"].get<std::string>()[0];
  // A cell code may stand in many cells, so it could not single out one position. Refusing it also
  // keeps Mark from turning a real wall or floor cell into an object's place.
  if (CellCodes().count(mark))
    throw PackError(fmt::format("{}.mark: '{}' is a cell code, not a mark", where, mark));
  int found = 0, column = 0, row = 0;
  // Searches the drawn grid, not area.cells, which Mark changes. Two objects that name the same
  // character therefore both find it and share the cell.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (grid[size_t(r)][size_t(c)] == mark) {
        ++found;
        column = c;
        row = r;
      }
  if (found != 1)
    throw PackError(fmt::format("{}.mark: '{}' appears {} times in the map; it must appear once",
                                where, mark, found));
  area.cells[size_t(row * kColumns + column)] = 1;
  return {column, row};
}

// Accepts a name or the bare number. 31 is the limit because the kind has five bits in the pick-up
// word, so numbers without a name here can still be given.
int GoodsKind(const json& v, const std::string& where) {
  static const std::map<std::string, int> kinds = {
      {"chip", 0},       {"varnos", 1}, {"skorlets", 2}, {"item", 3},
      {"fullenergy", 4}, {"memory", 5}, {"hpmemory", 6}, {"skillslots", 7}};
  if (v.is_string()) {
    auto it = kinds.find(v.get<std::string>());
    if (it == kinds.end())
      throw PackError(where + ": unknown kind \"" + v.get<std::string>() + "\"");
    return it->second;
  }
  return Int(v, 0, 31, where);
}

// Without "scripts" both numbers are 0, and with a single entry the second is 0. The limit of 255
// matches the 8 bits each gets in the door and event point words.
std::pair<int, int> Scripts(const json& item, const std::string& where) {
  if (!item.contains("scripts")) return {0, 0};
  const json& s = item["scripts"];
  if (!s.is_array() || s.empty() || s.size() > 2)
    throw PackError(where + ".scripts: one or two script numbers (for states 1 and 2)");
  return {Int(s[0], 0, 255, where + ".scripts[0]"),
          s.size() > 1 ? Int(s[1], 0, 255, where + ".scripts[1]") : 0};
}

// An exit's 16-bit value: a place number (exit 7 only), or an area and entry point.
uint32_t ExitValue(int exit, const json& v, const std::string& where) {
  if (!v.is_object()) throw PackError(where + ": {\"area\": a, \"entry\": e} or {\"place\": p}");
  if (v.contains("place")) {
    if (exit != 7) throw PackError(where + ": only exit 7 leads out to a place");
    return uint32_t(Int(v["place"], 0, 99, where + ".place"));
  }
  const int area = Int(v.value("area", json()), 0, 255, where + ".area");
  const int entry = Optional(v, "entry", 0, 0, 3, where);
  // Exit 7 shares one number range between both forms: 0..99 is a place and areas start at 100.
  // Area 5, entry 2 gives 5 + 512 = 517 on exits 8..10, but 617 on exit 7.
  uint32_t value = uint32_t(area + 256 * entry) + (exit == 7 ? 100u : 0u);
  if (value > 0xFFFF) throw PackError(where + ": the destination does not fit 16 bits");
  return value;
}

Area ReadArea(const fs::path& path) {
  const std::string where = path.string();
  const json a = ReadJson(path);
  if (!a.is_object()) throw PackError(where + ": expected an object");
  Area area;
  const json& map = a.value("map", json());
  if (!map.is_array() || map.size() != kRows)
    throw PackError(fmt::format("{}: map: {} rows of {} characters", where, kRows, kColumns));
  std::vector<std::string> grid;
  for (int r = 0; r < kRows; ++r) {
    // A row that is not a string becomes empty and so fails the width check below, which keeps the
    // later indexing within 24 columns.
    const std::string row = map[size_t(r)].is_string() ? map[size_t(r)].get<std::string>() : "";
    if (row.size() != kColumns)
      throw PackError(
          fmt::format("{}: map row {} has {} characters, not {}", where, r, row.size(), kColumns));
    for (int c = 0; c < kColumns; ++c) {
      auto it = CellCodes().find(row[size_t(c)]);
      // An unknown character may be an object's mark, which is not known until the objects are
      // read. It is held as -1 for now; Mark replaces it with floor, and the check at the end
      // rejects what is left.
      area.cells[size_t(r * kColumns + c)] = it == CellCodes().end() ? -1 : it->second;
    }
    grid.push_back(row);
  }

  // The tile set takes bits 0..3 and the encounter factor bits 8..15; bits 4..7 stay 0.
  area.areaWord = uint32_t(Optional(a, "tile_set", 0, 0, 15, where)) |
                  uint32_t(Optional(a, "encounter_factor", 0, 0, 255, where)) << 8;
  if (a.contains("encounters")) {
    const json& e = a["encounters"];
    if (!e.is_array() || e.size() > kEncounters)
      throw PackError(where + ": encounters: up to nine encounter numbers");
    // Number k goes to word k / 3 at bit 10 * (k % 3). For k = 4 that is word 1, bits 10..19.
    for (size_t k = 0; k < e.size(); ++k)
      area.encounterWords[k / 3] |=
          uint32_t(Int(e[k], 0, 1023, fmt::format("{}: encounters[{}]", where, k)))
          << (10 * (k % 3));
  }

  if (a.contains("exits")) {
    if (!a["exits"].is_object()) throw PackError(where + ": exits: {\"7\": {...}, ...}");
    for (const auto& [key, value] : a["exits"].items()) {
      // Only one-character keys and "10" are converted; anything else becomes 0 and fails the
      // range test, so forms such as "07" are refused.
      int exit = key.size() == 1 || key == "10" ? std::atoi(key.c_str()) : 0;
      if (exit < 7 || exit > 10) throw PackError(where + ": exits: \"" + key + "\" is not 7..10");
      const uint32_t v = ExitValue(exit, value, where + ": exits." + key);
      // Two exits to a word, the lower-numbered in the low half: 7 and 8 share word 0, 9 and 10
      // share word 1. Exit 10 gives index 3 / 2 = 1 and shift 16.
      area.record[size_t((exit - 7) / 2)] |= v << (16 * ((exit - 7) % 2));
    }
  }
  auto list = [&](const char* key, size_t most) {
    const json& l = a.value(key, json::array());
    if (!l.is_array() || l.size() > most)
      throw PackError(fmt::format("{}: {}: a list of at most {}", where, key, most));
    return l;
  };
  const json pickups = list("pickups", 4);
  for (size_t s = 0; s < pickups.size(); ++s) {
    const std::string at = fmt::format("{}: pickups[{}]", where, s);
    const json& p = pickups[s];
    auto [column, row] = Mark(area, grid, p, at);
    const int kind = GoodsKind(p.value("kind", json(0)), at + ".kind");
    // The value field has nine bits, so 511 is the most it holds. Kind 1 is written in full in the
    // source and divided by ten below, hence 5110.
    int value = Optional(p, "value", 0, 0, kind == 1 ? 5110 : 511, at);
    if (kind == 1) {
      if (value % 10) throw PackError(at + ".value: Varnos are stored in tens");
      value /= 10;
    }
    // Kind in bits 0..4, value in 5..13, column in 14..18, row in 19..23. Kind 1 with value 250 is
    // stored as 1 | 25 << 5, or 801, before the position is added.
    area.record[2 + s] =
        uint32_t(kind) | uint32_t(value) << 5 | uint32_t(column) << 14 | uint32_t(row) << 19;
  }
  const json doors = list("doors", 2);
  for (size_t d = 0; d < doors.size(); ++d) {
    const std::string at = fmt::format("{}: doors[{}]", where, d);
    auto [column, row] = Mark(area, grid, doors[d], at);
    auto [s1, s2] = Scripts(doors[d], at);
    // Scripts in bits 0..7 and 8..15, column in 16..20, row in 21..25.
    area.record[6 + d] =
        uint32_t(s1) | uint32_t(s2) << 8 | uint32_t(column) << 16 | uint32_t(row) << 21;
  }
  const json points = list("event_points", 4);
  for (size_t i = 0; i < points.size(); ++i) {
    const std::string at = fmt::format("{}: event_points[{}]", where, i);
    auto [column, row] = Mark(area, grid, points[i], at);
    auto [s1, s2] = Scripts(points[i], at);
    const int trigger = Optional(points[i], "trigger", 0, 0, 31, at);
    // Trigger in bits 0..4, scripts in 5..12 and 13..20, column in 21..25, row in 26..30. The
    // fields lie close together, so widening one moves all those after it.
    area.record[8 + i] = uint32_t(trigger) | uint32_t(s1) << 5 | uint32_t(s2) << 13 |
                         uint32_t(column) << 21 | uint32_t(row) << 26;
  }
  // Must come after all objects are read, since each Mark call clears one -1. What remains is a
  // typing error or a mark no object claims. Passing this check also means each cell fits the 4
  // bits FieldMaps gives it.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (area.cells[size_t(r * kColumns + c)] < 0)
        throw PackError(
            fmt::format("{}: map row {} column {}: '{}' is neither a cell code nor "
                        "the mark of an object",
                        where, r, c, grid[size_t(r)][size_t(c)]));
  return area;
}

AreaList ReadAreaList(const json& spec, const fs::path& baseDir, const std::string& where) {
  if (!spec.is_string()) throw PackError(where + ": name the area list file");
  const fs::path path = baseDir / spec.get<std::string>();
  const json doc = ReadJson(path);
  AreaList list;
  const json& backdrops = doc.value("backdrops", json::array());
  if (!backdrops.is_array() || backdrops.size() > kBackdrops)
    throw PackError(path.string() + ": backdrops: up to 14 colours \"#rrggbb\"");
  for (size_t k = 0; k < backdrops.size(); ++k) {
    // With red 0x11, green 0x22 and blue 0x33 the stored word is 0x00332211; the alpha byte is
    // dropped.
    const uint32_t argb =
        ParseColour(backdrops[k], fmt::format("{}: backdrops[{}]", path.string(), k));
    // 0x00BBGGRR, as the game's colour words order them.
    list.backdrops[k] = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
  }
  const json& areas = doc.value("areas", json::object());
  if (!areas.is_object()) throw PackError(path.string() + ": areas: {\"0\": \"file.json\", ...}");
  for (const auto& [key, value] : areas.items()) {
    int n = -1;
    // Comparing with the printed number accepts only the plain form, so "7" is area 7 while "07"
    // and "+7" are errors.
    for (int k = 0; k < kAreas; ++k)
      if (key == std::to_string(k)) n = k;
    if (n < 0)
      throw PackError(fmt::format("{}: areas: \"{}\" is not an area 0..68", path.string(), key));
    if (!value.is_string())
      throw PackError(fmt::format("{}: areas.{}: name a file", path.string(), key));
    // File names are relative to the list file's own folder, not to baseDir.
    list.areas[n] = ReadArea(path.parent_path() / value.get<std::string>());
  }
  return list;
}

Bytes FieldMaps(const json& spec, const fs::path& baseDir, const std::string& where) {
  const AreaList list = ReadAreaList(spec, baseDir, where);
  Bytes out(size_t(kMapBytes) * kAreas, 0);
  for (const auto& [n, area] : list.areas)
    for (int k = 0; k < kColumns * kRows; k += 2)
      out[size_t(n * kMapBytes + k / 2)] =
          uint8_t(area.cells[size_t(k)] << 4 | area.cells[size_t(k + 1)]);
  return out;
}

Bytes AreaTables(const json& spec, const fs::path& baseDir, const std::string& where) {
  const AreaList list = ReadAreaList(spec, baseDir, where);
  Bytes out;
  // The order is fixed: 14 backdrop words, then 69 area words, then 69 groups of three encounter
  // words, 290 words in all.
  for (uint32_t colour : list.backdrops) AppendBE32(out, colour);
  for (int n = 0; n < kAreas; ++n)
    AppendBE32(out, list.areas.count(n) ? list.areas.at(n).areaWord : 0);
  for (int n = 0; n < kAreas; ++n)
    for (int k = 0; k < 3; ++k)
      AppendBE32(out, list.areas.count(n) ? list.areas.at(n).encounterWords[size_t(k)] : 0);
  return out;
}

Bytes AreaRecords(const json& spec, const fs::path& baseDir, const std::string& where) {
  const AreaList list = ReadAreaList(spec, baseDir, where);
  Bytes out;
  for (int n = 0; n < kAreas; ++n)
    for (int k = 0; k < kRecordBytes / 4; ++k)
      AppendBE32(out, list.areas.count(n) ? list.areas.at(n).record[size_t(k)] : 0);
  return out;
}

// Bytes 32..43 of every area record (event points 0..2), the patches a later scenario's m.dat
// carries: a chapter keeps its areas' maps and objects and brings its own event points.
Bytes AreaPoints(const json& spec, const fs::path& baseDir, const std::string& where) {
  const AreaList list = ReadAreaList(spec, baseDir, where);
  Bytes out;
  for (int n = 0; n < kAreas; ++n)
    for (int k = 8; k < 11; ++k)
      AppendBE32(out, list.areas.count(n) ? list.areas.at(n).record[size_t(k)] : 0);
  return out;
}

// Runs during static initialisation for its side effect. All four generators take the same value,
// the name of the area list file, and each reads the list again for itself.
const bool kRegistered = [] {
  RegisterGenerator("field_maps", FieldMaps);
  RegisterGenerator("area_points", AreaPoints);
  RegisterGenerator("area_tables", AreaTables);
  RegisterGenerator("area_records", AreaRecords);
  return true;
}();

}  // namespace
}  // namespace pack
