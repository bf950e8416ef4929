// The location hub's content: the 21 place records of the scenario area, written from a
// readable list of places, and the place picture pack of data segment 3.
#include <fmt/format.h>

#include "build.h"
#include "image.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Twenty places plus the look record at index 20. 21 records of nine words make 756 bytes, exactly
// the "places" region in layout.h.
constexpr int kRecords = 21;
constexpr int kRecordWords = 9;
constexpr int kPlaces = 20;
constexpr int kLookRecord = 20;
constexpr int kPictures = 22;
// The largest 5-bit value. It cannot clash with a destination, as places end at 19.
constexpr int kNoPlace = 31;   // ends the destination list
constexpr int kNoFigure = 31;  // nobody
constexpr int kNoComputer = 255;

// Null is not a number, so a required value that callers fetch with a json() default is reported
// here as missing its range.
int Number(const json& v, int lo, int hi, const std::string& where) {
  if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
    throw PackError(fmt::format("{}: expected a whole number {}..{}", where, lo, hi));
  return int(v.get<int64_t>());
}

// A list of at most `count` numbers lo..hi; missing entries take `fill`.
std::vector<int> Numbers(const json& v, size_t count, int lo, int hi, int fill,
                         const std::string& where) {
  std::vector<int> out(count, fill);
  // Null stands for an absent key, because callers fetch with a json() default. The result always
  // has count elements, which ByteWord needs.
  if (v.is_null()) return out;
  if (!v.is_array() || v.size() > count)
    throw PackError(fmt::format("{}: expected a list of at most {} numbers", where, count));
  for (size_t i = 0; i < v.size(); ++i)
    out[i] = Number(v[i], lo, hi, fmt::format("{}[{}]", where, i));
  return out;
}

// Four bytes, the first in bits 0..7.
uint32_t ByteWord(const std::vector<int>& bytes) {
  // Needs at least four elements. {1, 2, 3, 4} gives 0x04030201.
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) word |= uint32_t(bytes[i] & 0xFF) << (8 * i);
  return word;
}

// {"N": value} with N in 0..limit-1.
template <class F>
void ForNumbered(const json& obj, int limit, const std::string& what, const std::string& where,
                 F f) {
  if (obj.is_null()) return;
  if (!obj.is_object()) throw PackError(fmt::format("{}: expected {{\"{}\": ...}}", where, what));
  for (const auto& [key, value] : obj.items()) {
    if (key == "note") continue;
    int n = -1;
    // std::stoi throws on text without a number, which leaves n at -1. It also accepts "05" or
    // "5x", so the comparison with the printed number below is what makes a key exact.
    try {
      n = std::stoi(key);
    } catch (const std::exception&) {
    }
    if (n < 0 || n >= limit || std::to_string(n) != key)
      throw PackError(fmt::format("{}: \"{}\" is not a {} 0..{}", where, key, what, limit - 1));
    f(n, value, fmt::format("{}.{}", where, key));
  }
}

// Turns a misspelt key into an error, where it would otherwise be ignored and its default used.
// "note" is allowed everywhere as a remark.
void CheckKeys(const json& obj, std::initializer_list<const char*> known,
               const std::string& where) {
  if (!obj.is_object()) throw PackError(where + ": expected an object");
  for (const auto& [key, value] : obj.items()) {
    bool ok = key == "note";
    for (const char* k : known) ok |= key == k;
    if (!ok) throw PackError(fmt::format("{}: unknown key \"{}\"", where, key));
  }
}

// One place: destinations, people (scripts and figures by state 1..4), arrival scripts, the
// jack-in list.
void PlaceRecord(const json& place, uint32_t* words, const std::string& where) {
  CheckKeys(place, {"destinations", "people", "arrival", "jack_in"}, where);
  auto destinations = Numbers(place.value("destinations", json()), 5, 0, kPlaces - 1, kNoPlace,
                              where + ".destinations");
  // Five destinations of 5 bits fill bits 0..24. Destinations 3 and 7 alone give 3 | 7 << 5, with
  // 31 in the other three slots.
  words[0] = 0;
  for (size_t k = 0; k < 5; ++k) words[0] |= uint32_t(destinations[k]) << (5 * k);
  const json people = place.value("people", json::array());
  if (!people.is_array() || people.size() > 3)
    throw PackError(where + ".people: a list of at most three people");
  // Goes over all three slots even when fewer people are listed, so an empty slot still gets its
  // "nobody" figures. A null entry skips a slot, which lets a third person stand without a second.
  for (size_t s = 0; s < 3; ++s) {
    const std::string w = fmt::format("{}.people[{}]", where, s);
    json person = s < people.size() ? people[s] : json::object();
    if (person.is_null()) person = json::object();
    CheckKeys(person, {"scripts", "figures"}, w);
    words[1 + s] = ByteWord(Numbers(person.value("scripts", json()), 4, 0, 255, 0, w + ".scripts"));
    // The third person's figure codes are stored 100 below the code the game draws.
    const int offset = s == 2 ? 100 : 0;
    // Limits and filler are raised by the same offset that is taken off below. For the third
    // person 140 is stored as 40, and a missing figure is 131 - 100 = 31, the same "nobody" as for
    // the others.
    auto figures = Numbers(person.value("figures", json()), 4, offset, 255 + offset,
                           kNoFigure + offset, w + ".figures");
    for (int& f : figures) f -= offset;
    words[5 + s] = ByteWord(figures);
  }
  words[4] = ByteWord(Numbers(place.value("arrival", json()), 4, 0, 255, 0, where + ".arrival"));
  const json jack = place.value("jack_in", json::array());
  if (!jack.is_array() || jack.size() > 2)
    throw PackError(where + ".jack_in: a list of at most two computers");
  // The two areas come first, then the two computers. A lone entry with area 5 and computer 2
  // gives 5, 0, 2, 255, so the second slot is marked empty by its computer byte.
  std::vector<int> bytes = {0, 0, kNoComputer, kNoComputer};
  for (size_t k = 0; k < jack.size(); ++k) {
    const std::string w = fmt::format("{}.jack_in[{}]", where, k);
    CheckKeys(jack[k], {"area", "computer"}, w);
    bytes[k] = Number(jack[k].value("area", json(0)), 0, 255, w + ".area");
    // The computer has no default: leaving it out passes null to Number and fails, while a missing
    // area means 0.
    bytes[2 + k] = Number(jack[k].value("computer", json()), 0, 31, w + ".computer");
  }
  words[8] = ByteWord(bytes);
}

// {"places": {"0": PLACE, ...}, "look": {"words": [4 values], "scripts": [[4], [4], [4], [4]]}}
Bytes PlaceRecords(const json& v, const fs::path&, const std::string& where) {
  CheckKeys(v, {"places", "look"}, where);
  uint32_t words[kRecords][kRecordWords] = {};
  // An empty place is not all zeros: its destinations and figures are 31 and its computers 255. So
  // all twenty records are first written from an empty object, and listed places then overwrite
  // all nine of their words.
  for (int p = 0; p < kPlaces; ++p) PlaceRecord(json::object(), words[p], where);
  ForNumbered(
      v.value("places", json()), kPlaces, "place", where + ".places",
      [&](int p, const json& place, const std::string& w) { PlaceRecord(place, words[p], w); });
  if (v.contains("look")) {
    const json& look = v["look"];
    CheckKeys(look, {"words", "scripts"}, where + ".look");
    // The look record has its own layout: word 0 holds the four values 0..4, words 1..4 the script
    // lists, and words 5..8 stay 0.
    words[kLookRecord][0] =
        ByteWord(Numbers(look.value("words", json()), 4, 0, 4, 0, where + ".look.words"));
    const json scripts = look.value("scripts", json::array());
    if (!scripts.is_array() || scripts.size() > 4)
      throw PackError(where + ".look.scripts: a list of at most four lists of scripts");
    for (size_t k = 0; k < scripts.size(); ++k)
      words[kLookRecord][1 + k] =
          ByteWord(Numbers(scripts[k], 4, 0, 255, 0, fmt::format("{}.look.scripts[{}]", where, k)));
  }
  Bytes out;
  for (const auto& record : words)
    for (uint32_t word : record) AppendBE32(out, word);
  return out;
}

// {"0": IMAGE, ..., "21": IMAGE}: 22 lengths, then the pictures back to back.
Bytes PlacePictures(const json& v, const fs::path& base, const std::string& where) {
  // A picture that is not listed stays empty and is written as length 0, so the table keeps its 22
  // entries and later pictures keep their numbers.
  std::vector<Bytes> pictures(kPictures);
  ForNumbered(v, kPictures, "picture", where, [&](int n, const json& image, const std::string& w) {
    pictures[size_t(n)] = MakeGif(image, base, w);
  });
  Bytes out;
  // All lengths must precede the first picture. A picture's start is the 88-byte table plus the
  // lengths before it.
  for (const Bytes& picture : pictures) AppendBE32(out, int64_t(picture.size()));
  for (const Bytes& picture : pictures) Append(out, picture);
  return out;
}

// Runs during static initialisation; the strings are the generator names a manifest uses.
const bool kRegistered = [] {
  RegisterGenerator("place_records", PlaceRecords);
  RegisterGenerator("place_pictures", PlacePictures);
  return true;
}();

}  // namespace
}  // namespace pack
