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

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(fmt::format("{}: {}", where, what));
}

int Field(const json& value, int low, int high, const std::string& where) {
  if (!value.is_number_integer()) Fail(where, "expected a whole number");
  const int64_t n = value.get<int64_t>();
  if (n < low || n > high) Fail(where, fmt::format("expected {}..{}, got {}", low, high, n));
  return int(n);
}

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
  std::string viruses, panels;
  for (size_t k = 0; k < 10; ++k) {
    const std::string at = fmt::format("{}.encounters[{}]", where, k);
    const json& e = encounters[k];
    const json& list = e.value("viruses", json());
    if (!list.is_array() || list.empty() || list.size() > 3)
      Fail(at, "expected one to three viruses");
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
      PutWord(viruses, uint32_t(level | kind << 2 | row << 8 | column << 12));
    }
    const json& rows = e.value("panels", json());
    if (!rows.is_array() || rows.size() != 3) Fail(at, "expected three panel rows");
    for (size_t r = 0; r < 3; ++r) {
      const std::string rat = fmt::format("{}.panels[{}]", at, r);
      if (!rows[r].is_string() || rows[r].get<std::string>().size() != 6)
        Fail(rat, "expected six hexadecimal panel codes, column 0 first");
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

}  // namespace

int WriteRankFiles(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir) {
  const json doc = ReadJson(sourceDir / "rank" / "ranking.json");
  const json& months = doc.value("months", json());
  if (!months.is_array() || months.size() != 12) Fail("months", "expected twelve months");
  // Everything is checked before anything is written.
  std::vector<std::string> files;
  for (size_t m = 0; m < 12; ++m)
    files.push_back(MonthFile(months[m], fmt::format("months[{}]", m)));
  std::filesystem::create_directories(outDir / "rank");
  for (size_t m = 0; m < 12; ++m) {
    const auto path = outDir / "rank" / fmt::format("{}.dat", m + 1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << files[m];
    if (!out.flush()) Fail(path.string(), "cannot write");
  }
  return 12;
}

}  // namespace pack
