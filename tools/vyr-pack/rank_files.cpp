// The ranking battle files: per month ten encounters, each with up to three viruses and three
// rows of panel codes, packed as the service hands them to the game (240 bytes of big-endian
// words: 30 virus words, then 30 panel-row words).
#include "rank_files.h"

#include <fstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "build.h"

namespace pack {

namespace {

using nlohmann::json;

// Being [[noreturn]], it can end RowField, which returns a value, without a dummy return. main
// catches the exception and prints its text.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(fmt::format("{}: {}", where, what));
}

// Checks the 64-bit value before narrowing it. The shifts in MonthFile depend on these limits to
// keep fields apart.
int Field(const json& value, int low, int high, const std::string& where) {
  if (!value.is_number_integer()) Fail(where, "expected a whole number");
  const int64_t n = value.get<int64_t>();
  if (n < low || n > high) Fail(where, fmt::format("expected {}..{}, got {}", low, high, n));
  return int(n);
}

// Writes the high byte first whatever the host's byte order: 0x01020304 becomes the bytes 01 02 03
// 04.
void PutWord(std::string& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

// One month: {"encounters": [{"viruses": [[kind, level, row, column], ...], "panels": ["222222",
// "222222", "222222"]}, ... ten of them]}.
std::string MonthFile(const json& month, const std::string& where) {
  const json& encounters = month.value("encounters", json());
  if (!encounters.is_array() || encounters.size() != 10) Fail(where, "expected ten encounters");
  // Kept apart while looping, because the file holds the virus words of all ten encounters before
  // the first panel word.
  std::string viruses, panels;
  for (size_t k = 0; k < 10; ++k) {
    const std::string at = fmt::format("{}.encounters[{}]", where, k);
    const json& e = encounters[k];
    const json& list = e.value("viruses", json());
    if (!list.is_array() || list.empty() || list.size() > 3)
      Fail(at, "expected one to three viruses");
    // Always writes three words per encounter, padding with 0. Without the padding, later
    // encounters would move out of their fixed places.
    for (size_t v = 0; v < 3; ++v) {
      if (v >= list.size()) {
        PutWord(viruses, 0);  // column 0: no virus
        continue;
      }
      const std::string vat = fmt::format("{}.viruses[{}]", at, v);
      const json& x = list[v];
      if (!x.is_array() || x.size() != 4) Fail(vat, "expected [kind, level, row, column]");
      const int kind = Field(x[0], 0, 63, vat + ".kind"), level = Field(x[1], 0, 3, vat + ".level");
      const int row = Field(x[2], 0, 2, vat + ".row"), column = Field(x[3], 1, 5, vat + ".column");
      // Level in bits 0..1, kind in 2..7, row from bit 8, column from bit 12. [5, 2, 1, 3] gives 2
      // + 20 + 256 + 12288 = 0x3116. As a real column is at least 1, a virus word is never 0.
      PutWord(viruses, uint32_t(level | kind << 2 | row << 8 | column << 12));
    }
    const json& rows = e.value("panels", json());
    if (!rows.is_array() || rows.size() != 3) Fail(at, "expected three panel rows");
    for (size_t r = 0; r < 3; ++r) {
      const std::string rat = fmt::format("{}.panels[{}]", at, r);
      if (!rows[r].is_string() || rows[r].get<std::string>().size() != 6)
        Fail(rat, "expected six hexadecimal panel codes, column 0 first");
      // Each digit moves the earlier ones up four bits, so column 0 ends in bits 20..23 and column
      // 5 in bits 0..3. "123456" gives 0x00123456, with the top byte 0.
      uint32_t word = 0;
      for (char c : rows[r].get<std::string>()) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0) Fail(rat, "expected six hexadecimal panel codes, column 0 first");
        word = word << 4 | uint32_t(digit);
      }
      PutWord(panels, word);
    }
  }
  return viruses + panels;
}

// The value of field `name` of a record row, a list in layout order or an object.
int RowField(const json& row, const json& layout, const std::string& name,
             const std::string& where) {
  // An object row may leave a field out, which counts as 0. A list row has no such default: a
  // field its layout or its length does not cover is an error.
  if (row.is_object()) return row.contains(name) ? Field(row[name], 0, 255, where + "." + name) : 0;
  for (size_t i = 0; i < layout.size(); ++i) {
    const std::string field = layout[i].is_string() ? layout[i].get<std::string>() : "";
    // Layout entries have the form "name:...". The colon is part of the match, so "code" does not
    // match a longer name that begins with it.
    if (field.rfind(name + ":", 0) == 0 && row.is_array() && i < row.size())
      return Field(row[i], 0, 255, fmt::format("{}[{}]", where, i));
  }
  Fail(where, "expected a " + name + " field");
}

// The chip names file of the service's folder views, one "ENTRY CODE NAME" line per used
// chip-code entry, from the content's chip-code entry table and chip names.
std::string ChipNamesFile(const std::filesystem::path& rankDir, const json& chips) {
  if (!chips.is_object() || !chips.value("entries", json()).is_string() ||
      !chips.value("names", json()).is_string())
    Fail("chips", "expected {\"entries\": FILE, \"names\": FILE}");
  const json entries = ReadJson(rankDir / chips["entries"].get<std::string>());
  const json names = ReadJson(rankDir / chips["names"].get<std::string>());
  const json& layout = entries.value("layout", json());
  const json& rows = entries.value("rows", json());
  if (!rows.is_array() || rows.size() > 510) Fail("chips.entries", "expected up to 510 rows");
  if (!names.is_array()) Fail("chips.names", "expected a list of chip names");
  std::string out = "# entry code name: the chip-code entries of the content's folders\n";
  // Starts at 1, so row 0 never gets a line. The row index is the entry number printed, and rows
  // skipped below leave gaps, not a renumbering.
  for (size_t e = 1; e < rows.size(); ++e) {
    const std::string where = fmt::format("chips.entries.rows[{}]", e);
    const int chip = RowField(rows[e], layout, "chip", where);
    const int code = RowField(rows[e], layout, "code", where);
    // Skips unused rows: chip 0, or a chip without a name. This comes before the code is judged,
    // so such a row may hold a code that would be an error elsewhere.
    if (chip == 0 || size_t(chip) >= names.size() || !names[size_t(chip)].is_string()) continue;
    const std::string name = names[size_t(chip)].get<std::string>();
    if (name.empty()) continue;
    // '@' comes just before 'A' in ASCII, so code 1 gives A, 3 gives C and 26 gives Z. The empty
    // string marks an unusable code for the check below.
    const std::string letter = code == 100               ? "*"
                               : code >= 1 && code <= 26 ? std::string(1, char('@' + code))
                                                         : "";
    if (letter.empty())
      Fail(where, fmt::format("code {} is neither a letter (1..26) nor * (100)", code));
    out += fmt::format("{} {} {}\n", e, letter, name);
  }
  return out;
}

}  // namespace

int WriteRankFiles(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir) {
  const json doc = ReadJson(sourceDir / "rank" / "ranking.json");
  const json& months = doc.value("months", json());
  if (!months.is_array() || months.size() != 12) Fail("months", "expected twelve months");
  // Everything is checked before anything is written.
  std::vector<std::string> files;
  // Order matters: an error in any month or in the chip names throws before the folder is created,
  // so existing files stay as they were.
  for (size_t m = 0; m < 12; ++m)
    files.push_back(MonthFile(months[m], fmt::format("months[{}]", m)));
  const std::string chipNames =
      doc.contains("chips") ? ChipNamesFile(sourceDir / "rank", doc["chips"]) : "";
  std::filesystem::create_directories(outDir / "rank");
  // Empty only when the document has no "chips", since ChipNamesFile starts with a heading line.
  // In that case a chips.txt from an earlier run is left in place.
  if (!chipNames.empty()) {
    const auto path = outDir / "rank" / "chips.txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << chipNames;
    // One test covers the whole write: a failed open or output leaves the stream in a failed
    // state, which flush then returns.
    if (!out.flush()) Fail(path.string(), "cannot write");
  }
  for (size_t m = 0; m < 12; ++m) {
    const auto path = outDir / "rank" / fmt::format("{}.dat", m + 1);
    // Binary mode matters for these packed words: in text mode some platforms would expand a 0x0A
    // byte to two bytes and shift the rest.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << files[m];
    if (!out.flush()) Fail(path.string(), "cannot write");
  }
  // Counts the month files only, not chips.txt.
  return 12;
}

}  // namespace pack
