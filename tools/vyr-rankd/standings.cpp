// The public standings page and its JSON form. Every link is relative, so the pages work at the
// root of a host and below any prefix a reverse proxy strips.
#include "standings.h"

#include <iconv.h>

#include <cctype>
#include <sstream>
#include <vector>

#include <fmt/format.h>

namespace rankd {

namespace {

constexpr size_t kMaxChipNameBytes = 40;
// One past the highest entry number that LoadChipNames accepts.
constexpr int32_t kChipEntries = 510;
constexpr int kEarlierMonths = 12;  // links to at most this many earlier months with scores
// Standings change with every score; a minute of caching spares the database on busy days.
constexpr const char* kCache = "public, max-age=60";

std::string Pad2(int v) {
  return fmt::format("{:02}", v);
}

std::string MonthText(int32_t ym) {
  return fmt::format("{}/{}", ym / 100, Pad2(ym % 100));
}

std::string DateText(int32_t yyyymmdd) {
  // Rows without a recorded date carry 0 and show an empty cell. Otherwise 20270314 becomes
  // "2027/03/14".
  if (yyyymmdd <= 0) return "";
  return fmt::format("{}/{}/{}", yyyymmdd / 10000, Pad2(yyyymmdd / 100 % 100),
                     Pad2(yyyymmdd % 100));
}

int32_t PreviousMonth(int32_t ym) {
  // January steps back to December of the year before: 202701 gives 202612.
  return ym % 100 == 1 ? (ym / 100 - 1) * 100 + 12 : ym - 1;
}

// "YYYYMM" with a month 01..12 and a year from 1 on; nothing else.
std::optional<int32_t> ParseMonth(const std::string& text) {
  // Six digits at most reach std::stoi, so it can neither throw nor overflow.
  if (text.size() != 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int32_t ym = std::stoi(text);
  if (ym / 100 < 1 || ym % 100 < 1 || ym % 100 > 12) return std::nullopt;
  return ym;
}

// One ranked row as the page and the JSON show it.
struct Standing {
  int32_t place = 0;
  std::string name;  // UTF-8
  int32_t score = 0;
  int32_t posted = 0;
  // Also empty when the store has no folder for the player and month.
  std::optional<FolderBytes> folder;  // for the rows the game offers a folder for
};

struct MonthView {
  int32_t month = 0;
  std::vector<Standing> rows;
  std::vector<int32_t> earlier;  // months before it with scores, latest first
};

MonthView ReadMonth(RankStore& store, int32_t month) {
  MonthView view;
  view.month = month;
  const std::vector<RankRow> rows = store.TopTen(month);
  // The place rule below relies on the store returning the highest score first: 9000, 8000, 8000
  // and 7000 get places 1, 2, 2 and 4. Row i is pushed last, so view.rows[i - 1] is already there
  // when a tie copies its place.
  for (size_t i = 0; i < rows.size() && i < 10; ++i) {
    Standing s;
    // As the game draws places: equal scores share the place of the first of them.
    s.place = i == 0 || rows[i].score < rows[i - 1].score ? int32_t(i + 1) : view.rows[i - 1].place;
    s.name = SjisToUtf8(rows[i].name);
    s.score = rows[i].score;
    s.posted = rows[i].posted;
    // The game offers the folder of the first row and of every row with a score above 0.
    if (i == 0 || rows[i].score > 0) s.folder = store.Folder(rows[i].player, month);
    view.rows.push_back(std::move(s));
  }
  int32_t m = month;
  // The count is of calendar months looked at, not of links found: from 202703 the loop checks
  // 202702 back to 202603, and months without scores use up a step. It also stops on reaching year
  // 1, so that the month never falls below the range ParseMonth accepts.
  for (int k = 0; k < kEarlierMonths && m / 100 > 1; ++k) {
    m = PreviousMonth(m);
    if (store.HasScores(m)) view.earlier.push_back(m);
  }
  return view;
}

// Entries are two bytes each, low byte first: 0x2C 0x01 reads as 300. The callers keep place below
// 30, so the folder must hold at least 60 bytes.
uint16_t FolderEntry(const FolderBytes& folder, size_t place) {
  return uint16_t(folder[2 * place] | folder[2 * place + 1] << 8);
}

// Null means that the list has no such entry. The pointer leads into the map and is good only as
// long as that element stays there.
const ChipName* FindChip(const ChipNames& chips, uint16_t entry) {
  const auto found = chips.find(entry);
  return found == chips.end() ? nullptr : &found->second;
}

// PageHead passes this to fmt as an argument, not as part of the format string, so its braces are
// written singly.
const char* kStyle = R"(
body{margin:0;font-family:system-ui,sans-serif;background:#101820;color:#e8eef2}
main{max-width:40rem;margin:0 auto;padding:1rem}
h1{font-size:1.4rem;color:#ffd84a;margin:.2rem 0 1rem}
h2{font-size:1.1rem;color:#9fd3ff;margin:1.5rem 0 .5rem}
table{width:100%;border-collapse:collapse}
th,td{padding:.35rem .4rem;text-align:left;border-bottom:1px solid #2c3e50}
th{color:#9fd3ff;font-weight:600}
td.score,th.score{text-align:right;font-variant-numeric:tabular-nums}
td.name{overflow-wrap:anywhere}
td.date{white-space:nowrap;color:#b8c4cc}
details{margin:.3rem 0;background:#17242f;border-radius:.3rem;padding:.3rem .6rem}
summary{cursor:pointer}
ol{margin:.4rem 0;padding-left:2rem;columns:2 12rem}
.code{color:#ffd84a;margin-left:.4rem}
a{color:#9fd3ff}
nav ul{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:.5rem 1rem}
.empty{color:#b8c4cc}
)";

// Leaves body and main open; whoever calls it must append the closing tags, as MonthPage and
// NotFoundPage do.
std::string PageHead(const std::string& title) {
  return fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>{}</title>\n<style>{}</style>\n</head>\n<body>\n<main>\n",
      EscapeHtml(title), kStyle);
}

std::string FolderList(const FolderBytes& folder, const ChipNames& chips) {
  std::string out = "<ol>\n";
  // Empty places are listed too, so the numbers of the ordered list match the places in the
  // folder.
  for (size_t k = 0; k < 30; ++k) {
    const uint16_t entry = FolderEntry(folder, k);
    out += "<li>";
    // Zero is tested before the lookup, so a name listed for entry 0 is not shown here.
    if (entry == 0) {
      out += "<span class=\"empty\">(empty)</span>";
    } else if (const ChipName* chip = FindChip(chips, entry)) {
      out += fmt::format("<span class=\"chip\">{}</span><span class=\"code\">{}</span>",
                         EscapeHtml(chip->name), EscapeHtml(chip->code));
    } else {
      out += fmt::format("<span class=\"chip\">Chip entry {}</span>", entry);
    }
    out += "</li>\n";
  }
  return out + "</ol>\n";
}

// `up` leads from this page to the root of the pages ("" at the root, "../" below /month/).
std::string MonthPage(const MonthView& view, const ChipNames& chips, const std::string& up) {
  const std::string title = MonthText(view.month) + " Monthly Ranking";
  std::string out = PageHead(title);
  out += fmt::format("<h1>{}</h1>\n", EscapeHtml(title));
  if (view.rows.empty()) {
    out += "<p class=\"empty\">No scores this month yet.</p>\n";
  } else {
    out +=
        "<table id=\"top-ten\">\n<thead><tr><th>Place</th><th>Name</th>"
        "<th class=\"score\">Score</th><th>Date</th></tr></thead>\n<tbody>\n";
    for (const Standing& s : view.rows) {
      out += fmt::format(
          "<tr><td class=\"place\">#{}</td><td class=\"name\">{}</td>"
          "<td class=\"score\">{}</td><td class=\"date\">{}</td></tr>\n",
          s.place, EscapeHtml(s.name), s.score, DateText(s.posted));
    }
    out += "</tbody>\n</table>\n<h2>Folders</h2>\n";
    for (size_t i = 0; i < view.rows.size(); ++i) {
      const Standing& s = view.rows[i];
      if (!s.folder) continue;
      // The id uses the row index because places repeat on ties, and ids must be unique within a
      // page. Places 1, 2, 2 get folder-1, folder-2 and folder-3.
      out += fmt::format("<details id=\"folder-{}\"><summary>#{} {}</summary>\n{}</details>\n",
                         i + 1, s.place, EscapeHtml(s.name), FolderList(*s.folder, chips));
    }
  }
  out += "<nav>\n<h2>Other months</h2>\n<ul>\n";
  // The root page is this month's page already, so it has no such link. From /month/202703, "../"
  // leads to the root and "../month/202702" to the month before.
  if (!up.empty()) out += fmt::format("<li><a href=\"{}\">This month</a></li>\n", up);
  for (int32_t m : view.earlier)
    out += fmt::format("<li><a href=\"{}month/{}\">{}</a></li>\n", up, m, MonthText(m));
  out += "</ul>\n</nav>\n";
  out += fmt::format("<p><a href=\"{}api/month/{}\">This page as JSON</a></p>\n", up, view.month);
  return out + "</main>\n</body>\n</html>\n";
}

std::string MonthJson(const MonthView& view, const ChipNames& chips) {
  // Doubled braces are fmt's way of writing one brace. Months go out as strings here and in
  // earlierMonths, while places, scores and entries are numbers.
  std::string out = fmt::format("{{\"month\":\"{}\",\"ranking\":[", view.month);
  for (size_t i = 0; i < view.rows.size(); ++i) {
    const Standing& s = view.rows[i];
    // An undated row gives null, where the page shows an empty cell.
    out += fmt::format("{}{{\"place\":{},\"name\":{},\"score\":{},\"date\":{}", i ? "," : "",
                       s.place, JsonString(s.name), s.score,
                       s.posted > 0 ? JsonString(DateText(s.posted)) : "null");
    if (s.folder) {
      out += ",\"folder\":[";
      for (size_t k = 0; k < 30; ++k) {
        const uint16_t entry = FolderEntry(*s.folder, k);
        out += fmt::format("{}{{\"entry\":{}", k ? "," : "", entry);
        // The entry number is always written; name and code are left out for an empty place and
        // for an entry the list lacks.
        if (const ChipName* chip = entry ? FindChip(chips, entry) : nullptr)
          out += fmt::format(",\"name\":{},\"code\":{}", JsonString(chip->name),
                             JsonString(chip->code));
        out += "}";
      }
      out += "]";
    }
    out += "}";
  }
  out += "],\"earlierMonths\":[";
  for (size_t i = 0; i < view.earlier.size(); ++i)
    out += fmt::format("{}\"{}\"", i ? "," : "", view.earlier[i]);
  return out + "]}\n";
}

Answer Html(int status, std::string body) {
  // The empty second value means that no status header is sent; NotFoundPage fills it in
  // afterwards.
  return {status, "", std::move(body), "text/html; charset=utf-8", kCache};
}

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates).
bool ValidUtf8(const std::string& text) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == iconv_t(-1)) return false;
  // A UTF-8 byte yields at most two bytes of UTF-16, so this buffer cannot run full and a failed
  // conversion means bad input. The converted text is thrown away.
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  return rc != size_t(-1);
}

}  // namespace

std::string SjisToUtf8(const std::string& sjis) {
  std::string out;
  // Characters are converted one at a time so that a bad byte costs one replacement mark and not
  // the rest of the text. If no converter can be opened, ASCII still passes and each other byte
  // becomes a mark.
  iconv_t cd = iconv_open("UTF-8", "CP932");
  for (size_t i = 0; i < sjis.size();) {
    const auto lead = uint8_t(sjis[i]);
    if (lead < 0x80) {
      // Control characters, line breaks included, are dropped without a mark.
      if (lead >= 0x20 && lead != 0x7F) out += char(lead);
      ++i;
      continue;
    }
    // These are the lead bytes of two-byte characters; half-width katakana from 0xA1 to 0xDF take
    // one byte. A lead byte at the very end is tried alone, fails as incomplete and becomes a
    // mark.
    const bool wide = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const size_t width = wide && i + 1 < sjis.size() ? 2 : 1;
    char buffer[8];
    char* in = const_cast<char*>(sjis.data() + i);
    size_t inLeft = width;
    char* o = buffer;
    size_t outLeft = sizeof buffer;
    if (cd != iconv_t(-1) && iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1) && inLeft == 0) {
      out.append(buffer, sizeof buffer - outLeft);
      i += width;
    } else {
      // Puts the converter back into its initial state so that the failure cannot affect the next
      // character.
      if (cd != iconv_t(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += "\xEF\xBF\xBD";
      // Skips only the bad byte, so what follows is read afresh: 0x81 0x20 gives a replacement
      // mark and then a space.
      ++i;
    }
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
  return out;
}

// Both kinds of quotes are replaced, so the result also fits inside a quoted attribute. Escape a
// text once only: a second pass would turn "&lt;" into "&amp;lt;".
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The result includes the surrounding quotes. Bytes from 0x80 up pass unchanged, so the text must
// already be UTF-8.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without this conversion.
    const auto u = uint8_t(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&' || u == 0x7F) {
      out += fmt::format("\\u{:04x}", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Lines are added as they are read, so after a failure the map holds those before the bad line. A
// repeated entry number replaces the earlier one. "17 B Some Name" gives entry 17 the code B and
// the name "Some Name".
bool LoadChipNames(const std::string& text, ChipNames& out, std::string& error) {
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Comments and blank lines count towards this limit as well.
    if (lineNumber > 10000) {
      error = "more than 10000 lines";
      return false;
    }
    // Accepts files with CRLF line ends, whose carriage return would otherwise end up in the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& what) {
      error = fmt::format("line {}: {}", lineNumber, what);
      return false;
    };
    std::istringstream fields(line);
    std::string entryText, code;
    fields >> entryText >> code;
    std::string name;
    // Takes the rest of the line, so a name may contain spaces. Blanks before it are stripped
    // below; those after it stay.
    std::getline(fields, name);
    const size_t first = name.find_first_not_of(" \t");
    name = first == std::string::npos ? "" : name.substr(first);
    // The length and digit checks come before std::stoi so that it cannot throw. Leading zeros are
    // fine: "007" is entry 7.
    if (entryText.empty() || entryText.size() > 3 ||
        entryText.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(entryText) >= kChipEntries)
      return fail("expected an entry number 0..509 first");
    if (!(code == "*" || (code.size() == 1 && code[0] >= 'A' && code[0] <= 'Z')))
      return fail("expected a code letter A..Z or * after the entry number");
    // The limit counts bytes, so names outside ASCII reach it with fewer characters.
    if (name.empty() || name.size() > kMaxChipNameBytes || !ValidUtf8(name))
      return fail(fmt::format("expected a UTF-8 name of 1 to {} bytes", kMaxChipNameBytes));
    for (char c : name)
      if (uint8_t(c) < 0x20) return fail("control characters in the name");
    out[std::stoi(entryText)] = {name, code};
  }
  return true;
}

Answer NotFoundPage(const std::string& what) {
  // The status header too: below or beside the scripts, the service says "NG" to what it refuses.
  Answer answer = Html(404, PageHead("Not found") + "<h1>Not found</h1>\n<p>" + EscapeHtml(what) +
                                "</p>\n</main>\n</body>\n</html>\n");
  answer.status = "NG";
  return answer;
}

// Returns nothing for a path that is not one of these pages, which leaves the answer to the
// caller. A bad month below either prefix is answered here with 404.
std::optional<Answer> HandleStandings(const ServiceConfig& config, RankStore& store,
                                      const ChipNames& chips, const std::string& path) {
  if (path == "/") {
    // Drops the day: 20270314 becomes 202703.
    const int32_t month = ServiceDate(config) / 100;
    return Html(200, MonthPage(ReadMonth(store, month), chips, ""));
  }
  const std::string pagePrefix = "/month/", apiPrefix = "/api/month/";
  // Searching backwards from position 0 can match only at the start, so this tests the prefix
  // without scanning the path.
  const bool page = path.rfind(pagePrefix, 0) == 0;
  const bool api = path.rfind(apiPrefix, 0) == 0;
  if (!page && !api) return std::nullopt;
  // The whole remainder must be the month, so "/month/202703/" is refused for its trailing slash.
  const std::string monthText = path.substr((page ? pagePrefix : apiPrefix).size());
  const auto month = ParseMonth(monthText);
  if (!month) {
    // Limits how much of the request the error page repeats; NotFoundPage escapes it.
    const std::string shown = monthText.substr(0, 16);
    if (api) return Answer{404, "", "{\"error\":\"no such month\"}\n", "application/json", kCache};
    return NotFoundPage("There is no month \"" + shown +
                        "\". A month is written as six digits, the year and the month: "
                        "202703 for March 2027.");
  }
  // A well-formed month without scores is not an error: it gets 200 with an empty ranking.
  const MonthView view = ReadMonth(store, *month);
  if (api) return Answer{200, "", MonthJson(view, chips), "application/json", kCache};
  return Html(200, MonthPage(view, chips, "../"));
}

}  // namespace rankd
