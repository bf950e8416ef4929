// The battle tables from readable sources: encounters (segment 31), panel layouts (32), virus
// stats (30) and names (29), the action table (24), attack patterns (25), virus kinds (28) and
// virus attacks (36). Each generator checks every value against the room its field has.
#include <array>
#include <map>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "build.h"
#include "bytes.h"

namespace pack {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A named integer of an object, checked against [lo, hi]; `fallback` when absent.
int64_t Field(const json& object, const char* name, int64_t lo, int64_t hi, int64_t fallback,
              const std::string& where) {
  if (!object.contains(name)) return fallback;
  const json& v = object[name];
  if (!v.is_number_integer() && !v.is_boolean()) {
    throw PackError(fmt::format("{}.{}: expected a whole number", where, name));
  }
  const int64_t n = v.is_boolean() ? int64_t(v.get<bool>()) : v.get<int64_t>();
  if (n < lo || n > hi)
    throw PackError(fmt::format("{}.{}: {} is not in {}..{}", where, name, n, lo, hi));
  return n;
}

const json& List(const json& value, const std::string& where) {
  if (!value.is_array()) throw PackError(where + ": expected a list");
  return value;
}

// Records placed by their "index" field (or their position) into a table of `count` records of
// `size` bytes; an index given twice is refused.
template <typename Fill>
Bytes IndexedTable(const json& value, size_t count, size_t size, const std::string& where,
                   Fill fill) {
  Bytes out(count * size, 0);
  std::vector<bool> used(count, false);
  const json& rows = List(value, where);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string w = fmt::format("{}[{}]", where, i);
    if (!rows[i].is_object()) throw PackError(w + ": expected an object");
    const size_t index = size_t(Field(rows[i], "index", 0, int64_t(count) - 1, int64_t(i), w));
    if (used[index]) throw PackError(fmt::format("{}: record {} given twice", w, index));
    used[index] = true;
    fill(rows[i], out.data() + index * size, w);
  }
  return out;
}

// Segment 31: {"layout": L, "viruses": [{"column", "row", "kind", "level"}, ...]}, 16 bytes.
Bytes Encounters(const json& value, const fs::path&, const std::string& where) {
  const json& rows = List(value, where);
  Bytes out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string w = fmt::format("{}[{}]", where, i);
    AppendBE32(out, Field(rows[i], "layout", 0, 255, 0, w));
    const json viruses = rows[i].value("viruses", json::array());
    if (viruses.size() > 3) throw PackError(w + ".viruses: at most three");
    if (viruses.empty()) throw PackError(w + ".viruses: an encounter needs a virus");
    for (size_t s = 0; s < 3; ++s) {
      if (s >= viruses.size()) {
        out.insert(out.end(), {0, 0, 0, 0});  // position byte below 16: no virus
        continue;
      }
      const std::string vw = fmt::format("{}.viruses[{}]", w, s);
      const int64_t column = Field(viruses[s], "column", 1, 5, 4, vw);
      const int64_t row = Field(viruses[s], "row", 0, 2, 1, vw);
      const int64_t kind = Field(viruses[s], "kind", 0, 33, 0, vw);
      const int64_t level = Field(viruses[s], "level", 0, 3, 0, vw);
      out.insert(out.end(), {0, 0, uint8_t(column << 4 | row), uint8_t(kind << 2 | level)});
    }
  }
  return out;
}

// Segment 32: each layout three strings of six characters, row 0 first: a hex digit is the
// panel's nibble ("0" no panel, "2" normal, "9".."f" a field object on a normal panel).
Bytes PanelLayouts(const json& value, const fs::path&, const std::string& where) {
  const json& rows = List(value, where);
  Bytes out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string w = fmt::format("{}[{}]", where, i);
    const json& layout = rows[i].is_object() ? rows[i].at("rows") : rows[i];
    if (!layout.is_array() || layout.size() != 3) throw PackError(w + ": three rows of six");
    for (size_t r = 0; r < 3; ++r) {
      const std::string text = layout[r].is_string() ? layout[r].get<std::string>() : "";
      if (text.size() != 6) throw PackError(fmt::format("{}[{}]: six hex digits", w, r));
      std::array<uint8_t, 6> nibble{};
      for (size_t c = 0; c < 6; ++c) {
        const char ch = text[c];
        if (ch >= '0' && ch <= '9') {
          nibble[c] = uint8_t(ch - '0');
        } else if (ch >= 'a' && ch <= 'f') {
          nibble[c] = uint8_t(ch - 'a' + 10);
        } else {
          throw PackError(fmt::format("{}[{}]: '{}' is not a hex digit", w, r, ch));
        }
      }
      out.insert(out.end(),
                 {0, uint8_t(nibble[0] << 4 | nibble[1]), uint8_t(nibble[2] << 4 | nibble[3]),
                  uint8_t(nibble[4] << 4 | nibble[5])});
    }
  }
  return out;
}

// Segment 30: 34 kinds x 4 levels of five words; {"kind", "level", "hp", "money", "element",
// "attacks": [{"number", "power", "counter"}] (up to 4), "rewards": [4 chip-entry indices]}.
Bytes VirusStats(const json& value, const fs::path&, const std::string& where) {
  Bytes out(136 * 20, 0);
  std::vector<bool> used(136, false);
  const json& rows = List(value, where);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string w = fmt::format("{}[{}]", where, i);
    const json& r = rows[i];
    const int64_t kind = Field(r, "kind", 0, 33, 0, w), level = Field(r, "level", 0, 3, 0, w);
    const size_t index = size_t(4 * kind + level);
    if (used[index])
      throw PackError(fmt::format("{}: kind {} level {} given twice", w, kind, level));
    used[index] = true;
    const int64_t hp = Field(r, "hp", 10, 5110, 10, w), money = Field(r, "money", 0, 10230, 0, w);
    if (hp % 10 != 0 || money % 10 != 0) throw PackError(w + ": hp and money are tens");
    uint32_t w0 = uint32_t(hp / 10) | uint32_t(money / 10) << 21;
    uint32_t w1 = uint32_t(Field(r, "element", 0, 4, 0, w)), w2 = 0;
    const json attacks = r.value("attacks", json::array());
    if (attacks.size() > 4) throw PackError(w + ".attacks: at most four");
    for (size_t a = 0; a < attacks.size(); ++a) {
      const std::string aw = fmt::format("{}.attacks[{}]", w, a);
      const int64_t power = Field(attacks[a], "power", 0, 630, 0, aw);
      if (power % 10 != 0) throw PackError(aw + ".power: tens");
      w0 |= uint32_t(Field(attacks[a], "counter", 0, 7, 0, aw)) << (9 + 3 * a);
      w1 |= uint32_t(power / 10) << (3 + 6 * a);
      w2 |= uint32_t(Field(attacks[a], "number", 0, 255, 0, aw)) << (24 - 8 * a);
    }
    const json rewards = r.value("rewards", json::array());
    if (rewards.size() > 4) throw PackError(w + ".rewards: at most four");
    std::array<uint32_t, 4> entry{};
    for (size_t k = 0; k < rewards.size(); ++k) {
      if (!rewards[k].is_number_integer() || rewards[k].get<int64_t>() < 0 ||
          rewards[k].get<int64_t>() > 509) {
        throw PackError(fmt::format("{}.rewards[{}]: a chip entry 0..509", w, k));
      }
      entry[k] = rewards[k].get<uint32_t>();
    }
    const size_t o = index * 20;
    PutBE32(out, o, w0);
    PutBE32(out, o + 4, w1);
    PutBE32(out, o + 8, w2);
    PutBE32(out, o + 12, entry[0] | entry[1] << 9);
    PutBE32(out, o + 16, entry[2] | entry[3] << 9);
  }
  return out;
}

// Segment 29: 16-byte names, index 4 x kind + level: {"kind", "names": [up to 4]}.
Bytes VirusNames(const json& value, const fs::path& base, const std::string& where) {
  json names = json::array();
  for (size_t k = 0; k < 136; ++k) names.push_back("");
  const json& rows = List(value, where);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string w = fmt::format("{}[{}]", where, i);
    const int64_t kind = Field(rows[i], "kind", 0, 33, 0, w);
    const json list = rows[i].value("names", json::array());
    if (list.size() > 4) throw PackError(w + ".names: one per level, at most four");
    for (size_t l = 0; l < list.size(); ++l) names[size_t(4 * kind) + l] = list[l];
  }
  return MakeContent(json{{"names16", names}}, base, where);
}

const std::map<std::string, int64_t> kTargets = {{"own", 0},         {"offset", 1}, {"opponent", 2},
                                                 {"self", 3},        {"column", 4}, {"row", 5},
                                                 {"front_column", 6}};
const std::map<std::string, int64_t> kLayers = {
    {"row", 0}, {"behind", 1}, {"ground", 2}, {"overlay", 3}};
const std::map<std::string, int64_t> kMoves = {
    {"none", 0}, {"forward", 1}, {"up", 2}, {"backward", 3}, {"down", 4}};

int64_t Named(const json& r, const char* name, const std::map<std::string, int64_t>& names,
              const std::string& where) {
  if (!r.contains(name)) return 0;
  if (!r[name].is_string() || !names.contains(r[name].get<std::string>())) {
    throw PackError(fmt::format("{}.{}: not one of the known names", where, name));
  }
  return names.at(r[name].get<std::string>());
}

// Segment 24: 265 actions of 8 bytes.
Bytes Actions(const json& value, const fs::path&, const std::string& where) {
  return IndexedTable(value, 265, 8, where, [](const json& r, uint8_t* b, const std::string& w) {
    b[0] = uint8_t(Field(r, "effect", 0, 63, 0, w) | Field(r, "highlight", 0, 3, 0, w) << 6);
    b[1] = uint8_t(Field(r, "delay", 0, 255, 0, w));
    b[2] = uint8_t(Field(r, "animation", 0, 255, 0, w));
    b[3] = uint8_t(Field(r, "pattern", 0, 226, 0, w));
    b[5] = uint8_t(Field(r, "secondary", 0, 255, 0, w));
    b[6] = uint8_t(Field(r, "pause", 0, 255, 0, w));
    b[7] =
        uint8_t(Field(r, "hit_type", 0, 3, 1, w) << 3 | Field(r, "keep_effect", 0, 1, 0, w) << 2 |
                Field(r, "piercing", 0, 1, 0, w) << 1);
  });
}

// Segment 25: 227 patterns of three words. The target byte also holds what the object arms
// when it is made: the navi's counter guard (bits 3..4) and the counter value (bits 5..7); the
// move byte's bit 3 sets the trigger flag of the virus kind that waits for one.
Bytes Patterns(const json& value, const fs::path&, const std::string& where) {
  return IndexedTable(value, 227, 12, where, [](const json& r, uint8_t* b, const std::string& w) {
    b[0] = uint8_t(Field(r, "behaviour", 0, 117, 0, w));
    b[1] = uint8_t(Named(r, "target", kTargets, w) | Field(r, "counter_guard", 0, 3, 0, w) << 3 |
                   Field(r, "arm_counter", 0, 7, 0, w) << 5);
    b[2] = uint8_t(Field(r, "lifetime", 0, 255, 0, w));
    // The sprite (an animation or frame of the attack sheet) shares its byte with the layer.
    b[3] = uint8_t(Field(r, "sprite", 0, 63, 0, w) | Named(r, "layer", kLayers, w) << 6);
    b[4] = uint8_t(int8_t(Field(r, "dx", -5, 5, 0, w)));
    b[5] = uint8_t(int8_t(Field(r, "dy", -2, 2, 0, w)));
    b[6] = uint8_t(Field(r, "hit_from", 0, 255, 0, w));
    b[7] = uint8_t(Field(r, "hit_every", 0, 255, 0, w));
    b[8] = uint8_t(Named(r, "move", kMoves, w) | Field(r, "trigger", 0, 1, 0, w) << 3);
    b[9] = uint8_t(Field(r, "speed", 0, 40, 0, w));
    b[10] = uint8_t(Field(r, "vertical_speed", 0, 24, 0, w));
    b[11] = uint8_t(Field(r, "move_start", 0, 255, 0, w));
  });
}

// Segment 28: 22 virus kinds, bytes 3, 2, 1, 0 of a word: speed, width, height, flags.
Bytes VirusKinds(const json& value, const fs::path&, const std::string& where) {
  return IndexedTable(value, 22, 4, where, [](const json& r, uint8_t* b, const std::string& w) {
    b[3] = uint8_t(Field(r, "speed", 0, 40, 0, w));
    b[2] = uint8_t(Field(r, "width", 0, 240, 0, w));
    b[1] = uint8_t(Field(r, "height", 0, 240, 0, w));
    b[0] = uint8_t(Field(r, "floating", 0, 1, 0, w));
  });
}

// Segment 36: 45 virus attacks of 8 bytes: the spawn delay and the animation.
Bytes VirusAttacks(const json& value, const fs::path&, const std::string& where) {
  return IndexedTable(value, 45, 8, where, [](const json& r, uint8_t* b, const std::string& w) {
    b[0] = uint8_t(Field(r, "delay", 0, 255, 0, w));
    b[1] = uint8_t(Field(r, "animation", 0, 255, 0, w));
  });
}

const bool kRegistered = [] {
  RegisterGenerator("encounters", Encounters);
  RegisterGenerator("panel_layouts", PanelLayouts);
  RegisterGenerator("virus_stats", VirusStats);
  RegisterGenerator("virus_names", VirusNames);
  RegisterGenerator("battle_actions", Actions);
  RegisterGenerator("attack_patterns", Patterns);
  RegisterGenerator("virus_kinds", VirusKinds);
  RegisterGenerator("virus_attacks", VirusAttacks);
  return true;
}();

}  // namespace
}  // namespace pack
