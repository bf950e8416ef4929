// The downloadable content files of the archive: a scenario's m.dat and s.dat, a request's
// m.dat, and the request list quest.dat, written from readable descriptions.
#include <fmt/format.h>

#include "build.h"
#include "text_fit.h"
#include "text_tables.h"
#include "zip_writer.h"

namespace pack {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Areas are numbered 0..68. The count also fixes the layout of a scenario m.dat, where area a has
// 12 bytes at 836 + 12 * a and one 4-byte word at 1672 + 4 * a.
constexpr int kAreas = 69;
constexpr uint8_t kUnused = 127;  // an index above 99 marks an unused entry

// Both ends of the range are allowed. A missing key reaches this as null, which is no integer, so
// a caller that passes json() as the default makes the key compulsory. 3.0 is refused too, being
// stored as a floating-point number.
int SmallInt(const json& v, int lo, int hi, const std::string& where) {
  if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) {
    throw PackError(fmt::format("{}: expected a whole number {}..{}", where, lo, hi));
  }
  return int(v.get<int64_t>());
}

// Shorter content is padded with zeros, so callers can copy the result whole into a fixed slot.
// Longer content is an error and is not cut, since copying it would overwrite the field behind the
// slot.
Bytes Sized(const json& spec, const fs::path& base, size_t size, const std::string& where) {
  Bytes bytes = MakeContent(spec, base, where);
  if (bytes.size() > size) {
    throw PackError(fmt::format("{}: {} bytes where {} fit", where, bytes.size(), size));
  }
  bytes.resize(size, 0);
  return bytes;
}

// {"areaNumber": value} with area numbers 0..68.
template <class F>
void ForAreas(const json& obj, const std::string& where, F f) {
  // An absent key arrives as null and means there is nothing to set, so f is not called.
  if (obj.is_null()) return;
  if (!obj.is_object()) throw PackError(where + ": expected {\"area\": ...}");
  for (const auto& [key, value] : obj.items()) {
    int area = -1;
    try {
      area = std::stoi(key);
    } catch (const std::exception&) {
    }
    // std::stoi stops at the first non-digit and accepts leading zeros, so the number is turned
    // back into text and compared: "7" passes, while "07" and "7x" both read as 7 and are refused.
    // Text without a number leaves area at -1.
    if (area < 0 || area >= kAreas || std::to_string(area) != key) {
      throw PackError(fmt::format("{}: \"{}\" is not an area 0..68", where, key));
    }
    f(area, value, fmt::format("{}.{}", where, key));
  }
}

// Scenario m.dat (scenarios after the first): place records and two blocks, area patches,
// pick-up and door changes, and event-point states.
Bytes ScenarioMap(const json& v, const fs::path& base, const std::string& where) {
  // Bytes 0..835 are the head, 836..1663 hold 12 bytes per area, 1664..1667 the pick-ups,
  // 1668..1671 the doors, and 1672..1947 one 4-byte word per area. Parts not given stay zero,
  // except the pick-up and door bytes.
  Bytes out(1672 + 4 * kAreas, 0);
  if (v.contains("head")) {
    Bytes head = Sized(v["head"], base, 836, where + ".head");
    std::copy(head.begin(), head.end(), out.begin());
  }
  // The event points 0..2 of every area of an area list, as its files give them.
  if (v.contains("area_points")) {
    // MakeContent picks a generator by the key of the object, so the list is wrapped again under
    // its own key.
    Bytes points =
        Sized(json{{"area_points", v["area_points"]}}, base, 12 * kAreas, where + ".area_points");
    std::copy(points.begin(), points.end(), out.begin() + 836);
  }
  // Patches come after area_points, so a patch replaces the 12 bytes the list gave for its area.
  // For area 2 these are bytes 860..871.
  ForAreas(v.value("area_patches", json()), where + ".area_patches",
           [&](int area, const json& spec, const std::string& w) {
             Bytes patch = Sized(spec, base, 12, w);
             std::copy(patch.begin(), patch.end(), out.begin() + 836 + 12 * area);
           });
  const json pickups = v.value("pickups", json::array());
  const json doors = v.value("doors", json::array());
  if (!pickups.is_array() || pickups.size() > 4 || !doors.is_array() || doors.size() > 4) {
    throw PackError(where + ": pickups and doors are lists of at most four entries");
  }
  // The loop visits the four slots of both lists even when fewer entries are given, because an
  // empty slot must hold kUnused; 0 would be a valid index.
  for (size_t k = 0; k < 4; ++k) {
    out[1664 + k] = kUnused;
    out[1668 + k] = kUnused;
    if (k < pickups.size()) {
      out[1664 + k] =
          uint8_t(SmallInt(pickups[k], -128, 127, fmt::format("{}.pickups[{}]", where, k)));
    }
    if (k < doors.size()) {
      // {"area": a, "door": 0|1} or a raw signed code.
      const json& d = doors[k];
      const std::string w = fmt::format("{}.doors[{}]", where, k);
      // The area takes the low seven bits and the door the top bit: area 5 with door 1 gives 5 |
      // 128 = 133, the same byte as the raw signed code -123. The door defaults to 0, but the area
      // must be given.
      out[1668 + k] = d.is_object()
                          ? uint8_t(SmallInt(d.value("area", json()), 0, 127, w + ".area") |
                                    (SmallInt(d.value("door", 0), 0, 1, w + ".door") << 7))
                          : uint8_t(SmallInt(d, -128, 127, w));
    }
  }
  ForAreas(v.value("event_points", json()), where + ".event_points",
           [&](int area, const json& states, const std::string& w) {
             if (!states.is_array() || states.size() != 3) {
               throw PackError(w + ": the states of event points 0, 1 and 2");
             }
             for (int p = 0; p < 3; ++p) {
               // The states run backwards from the last byte of the area's word, so point 0 is the
               // low byte of a big-endian word. For area 2, points 0, 1 and 2 land at 1683, 1682
               // and 1681, and byte 1680 stays zero.
               out[1672 + 4 * area + 3 - p] =
                   uint8_t(SmallInt(states[p], -128, 127, fmt::format("{}[{}]", w, p)));
             }
           });
  return out;
}

// Scenario s.dat: the sizes of the five message blocks, then the blocks (each a message table
// or other content, zipped as data.dat).
Bytes ScenarioMessages(const json& v, const fs::path& base, const std::string& where) {
  if (!v.is_array() || v.size() > 5) throw PackError(where + ": a list of at most five blocks");
  Bytes sizes, blocks;
  // Five sizes are written even if fewer blocks are listed. A missing block has size 0 and adds no
  // data, so the first block starts at byte 20, and a later one is found by adding up the sizes
  // before it.
  for (size_t k = 0; k < 5; ++k) {
    Bytes block;
    if (k < v.size()) {
      // This has to be a named local, so that it is still alive while MakeContent runs; a
      // temporary would be destroyed at the end of its own statement.
      const MessageSourceScope scope(0, ScenarioBlockNumbering(k));
      block = MakeDataDatBlock(MakeContent(v[k], base, fmt::format("{}[{}]", where, k)));
    }
    AppendBE32(sizes, int64_t(block.size()));
    Append(blocks, block);
  }
  Append(sizes, blocks);
  return sizes;
}

// Request m.dat: eight area records and four place records; entries not given are unused.
Bytes RequestMap(const json& v, const fs::path&, const std::string& where) {
  // Eight area records of 8 bytes come first, then from byte 64 four place records of 12 bytes.
  // Byte 3 of a record is its index, so that byte alone marks the record as unused.
  Bytes out(64 + 48, 0);
  for (size_t k = 0; k < 8; ++k) out[8 * k + 3] = kUnused;
  for (size_t k = 0; k < 4; ++k) out[64 + 12 * k + 3] = kUnused;
  const json areas = v.value("areas", json::array());
  const json places = v.value("places", json::array());
  if (!areas.is_array() || areas.size() > 8 || !places.is_array() || places.size() > 4) {
    throw PackError(where + ": at most eight areas and four places");
  }
  // Reads a fixed-length byte string from an entry. The default of 2 * n zero digits stands for n
  // zero bytes, so a missing key passes the length check.
  auto hex = [&](const json& e, const char* key, size_t n, const std::string& w) {
    Bytes b = MakeContent(json{{"hex", e.value(key, std::string(2 * n, '0'))}}, {}, w);
    if (b.size() != n) throw PackError(fmt::format("{}.{}: exactly {} bytes", w, key, n));
    return b;
  };
  for (size_t k = 0; k < areas.size(); ++k) {
    const std::string w = fmt::format("{}.areas[{}]", where, k);
    uint8_t* r = out.data() + 8 * k;
    r[2] = uint8_t(SmallInt(areas[k].value("value", 0), -128, 127, w + ".value"));
    r[3] = uint8_t(SmallInt(areas[k].value("area", json()), -128, 127, w + ".area"));
    Bytes b = hex(areas[k], "bytes", 4, w);
    std::copy(b.begin(), b.end(), r + 4);
  }
  for (size_t k = 0; k < places.size(); ++k) {
    const std::string w = fmt::format("{}.places[{}]", where, k);
    uint8_t* r = out.data() + 64 + 12 * k;
    r[2] = uint8_t(SmallInt(places[k].value("value", 0), -128, 127, w + ".value"));
    r[3] = uint8_t(SmallInt(places[k].value("place", json()), -128, 127, w + ".place"));
    Bytes b = hex(places[k], "payload", 8, w);
    std::copy(b.begin(), b.end(), r + 4);
  }
  return out;
}

// quest.dat: record k - 1 (360 bytes) describes request k: 60 bytes of parameters, the
// 30-byte title and three 90-byte description messages. null leaves a record empty.
Bytes RequestList(const json& v, const fs::path& base, const std::string& where) {
  if (!v.is_array()) throw PackError(where + ": a list of requests, first is request 1");
  Bytes out;
  for (size_t k = 0; k < v.size(); ++k) {
    const std::string w = fmt::format("{}[{}]", where, k);
    // A null request still appends its zeroed record, which keeps the later ones in place: request
    // 3 starts at byte 720 whether or not request 2 is null.
    Bytes record(360, 0);
    const json& e = v[k];
    if (!e.is_null()) {
      if (e.contains("head")) {
        Bytes head = Sized(e["head"], base, 60, w + ".head");
        std::copy(head.begin(), head.end(), record.begin());
      }
      Bytes title = FixedText(e.value("title", ""), 30, w + ".title");
      std::copy(title.begin(), title.end(), record.begin() + 60);
      const json pages = e.value("pages", json::array());
      if (!pages.is_array() || pages.size() > 3) throw PackError(w + ".pages: at most three");
      for (size_t p = 0; p < pages.size(); ++p) {
        const std::string at = fmt::format("{}.pages[{}]", w, p);
        // Page p starts at 90 + 90 * p, so the third page ends at byte 359, the last of the
        // record. The label given to the fit check counts requests and pages from 1, while the
        // manifest key counts from 0.
        Bytes m = MessageRecord(pages[p], 90, at);
        CheckMessageFits(m, fmt::format("request {} page {}", k + 1, p + 1), at);
        std::copy(m.begin(), m.end(), record.begin() + 90 + 90 * ptrdiff_t(p));
      }
    }
    Append(out, record);
  }
  return out;
}

// The constructor runs during static initialisation, so the keys are registered without a call
// from elsewhere. RegisterGenerator therefore has to work before main, when globals of other
// source files may not be constructed yet.
struct Registration {
  Registration() {
    RegisterGenerator("scenario_map", ScenarioMap);
    RegisterGenerator("message_blocks", ScenarioMessages);
    RegisterGenerator("request_map", RequestMap);
    RegisterGenerator("request_list", RequestList);
  }
} registration;

}  // namespace
}  // namespace pack
