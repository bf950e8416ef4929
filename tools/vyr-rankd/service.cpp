// The service's rules: who may register, which scores count, and which files may be read.
// Every request is outside input: a value that is missing, repeated, out of range or of the
// wrong length is refused with "NG" and changes nothing.
#include "service.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

namespace rankd {

namespace {

// Decides the two script requests and builds their answers. HandleIsr checks maintenance and the
// fixed keys, then goes by ty: without it a player is registered, otherwise a score is posted or a
// folder fetched. ParseQuery keeps the pairs in order with repeats, and One, All and Number turn
// them into checked values before the store is asked. HandleDataget reads numbered files from the
// data folder. The OK answers of HandleIsr are byte strings that start with a code and hold
// numbers as big-endian words. LoadMessage prepares the text that RegisterPlayer may send.
constexpr const char* kUid = "VGFKVIONZJIP";
// A code byte followed by up to 60 bytes, the size of a folder.
constexpr size_t kPlayerAnswerBytes = 61;
// Code 1, place and best 8, ten scores 40, ten names 120, ten player numbers 40, folder 60: 269 in
// all.
constexpr size_t kScoreAnswerBytes = 269;
// Twelve lines of 30 bytes, as LoadMessage lays them out.
constexpr size_t kMessageBytes = 360;
constexpr int kVersionRefused = 120;

Answer Refused(int httpStatus = 200) {
  return {httpStatus, "NG", ""};
}

// The only value of `key`; nothing when it is missing or given more than once.
std::optional<std::string> One(const Query& query, const std::string& key) {
  // Missing and repeated look the same to the caller, so two conflicting values never lead to one
  // being picked.
  std::optional<std::string> found;
  for (const auto& [k, v] : query) {
    if (k != key) continue;
    if (found) return std::nullopt;
    found = v;
  }
  return found;
}

// For keys whose count matters: ym must come twice in a score post, and ty at most once.
std::vector<std::string> All(const Query& query, const std::string& key) {
  std::vector<std::string> values;
  for (const auto& [k, v] : query)
    if (k == key) values.push_back(v);
  return values;
}

// A decimal number in [low, high]: an optional '-' and 1 to 10 digits, nothing else.
std::optional<int64_t> Number(const std::optional<std::string>& text, int64_t low, int64_t high) {
  // Eleven characters at most, so n stays below 10^11 and cannot overflow before the range is
  // checked. A lone minus sign is caught by the next test, where i already equals the size.
  if (!text || text->empty() || text->size() > 11) return std::nullopt;
  size_t i = (*text)[0] == '-' ? 1 : 0;
  if (i == text->size()) return std::nullopt;
  int64_t n = 0;
  for (; i < text->size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>((*text)[i]))) return std::nullopt;
    n = n * 10 + ((*text)[i] - '0');
  }
  if ((*text)[0] == '-') n = -n;
  if (n < low || n > high) return std::nullopt;
  return n;
}

// The last two digits are the month and the rest the year: 200413 fails because 13 is above 12.
bool ValidMonth(int64_t ym) {
  return ym >= 100 && ym <= 999912 && ym % 100 >= 1 && ym % 100 <= 12;
}

// Writes the most significant byte first, so 300 becomes 00 00 01 2C. The four bytes from at on
// must lie within out; nothing here checks that.
void PutWord(std::string& out, size_t at, int32_t value) {
  const auto v = uint32_t(value);
  out[at] = char(v >> 24), out[at + 1] = char(v >> 16), out[at + 2] = char(v >> 8),
  out[at + 3] = char(v);
}

Answer Ok(std::string body) {
  return {200, "OK", std::move(body)};
}

struct Caller {
  int32_t player = 0;
  Installation who;
};

// The caller's own values: p and n1..n3.
std::optional<Caller> ReadCaller(const Query& query) {
  // p may be 0, the value of a caller without a number: RegisterPlayer can add a player for it,
  // Genuine refuses it.
  const auto p = Number(One(query, "p"), 0, INT32_MAX);
  const auto n1 = Number(One(query, "n1"), INT32_MIN, INT32_MAX);
  const auto n2 = Number(One(query, "n2"), INT32_MIN, INT32_MAX);
  const auto n3 = Number(One(query, "n3"), INT32_MIN, INT32_MAX);
  if (!p || !n1 || !n2 || !n3) return std::nullopt;
  return Caller{int32_t(*p), {int32_t(*n1), int32_t(*n2), int32_t(*n3)}};
}

// True when `caller` is a registered player asking from the installation it registered from.
bool Genuine(RankStore& store, const Caller& caller) {
  if (caller.player == 0) return false;
  // Knowing a player number is not enough; n1 to n3 must equal the stored ones as well.
  const auto who = store.FindPlayer(caller.player);
  return who && *who == caller.who;
}

// The code is in byte 0, the date in bytes 1 to 4, the player number in bytes 5 to 8, and the rest
// stays zero. Callers pass player 0 when there is no number to hand out.
Answer PlayerAnswer(const ServiceConfig& config, int code, int32_t player) {
  std::string body(kPlayerAnswerBytes, '\0');
  body[0] = char(code);
  PutWord(body, 1, ServiceDate(config));
  PutWord(body, 5, player);
  return Ok(body);
}

// The order matters: a refused version and then a configured message are answered before the store
// is touched, so no player is added while either is in force.
Answer RegisterPlayer(const ServiceConfig& config, RankStore& store, const Query& query,
                      const NewPlayerGate& mayAddPlayer) {
  const auto caller = ReadCaller(query);
  const auto ym = Number(One(query, "ym"), 0, 999912);
  if (!caller || !ym) return Refused();
  if (config.refuseVersion) return PlayerAnswer(config, kVersionRefused, 0);
  if (!config.message.empty()) {
    // This comes to 61 + 360 - 59 = 362 bytes: the code, the page count and the message.
    std::string body(kPlayerAnswerBytes + kMessageBytes - (kPlayerAnswerBytes - 2), '\0');
    body[0] = 0x6F;
    body[1] = char(config.messagePages);
    std::copy(config.message.begin(), config.message.end(), body.begin() + 2);
    return Ok(body);
  }
  if (caller->player != 0) {
    const auto who = store.FindPlayer(caller->player);
    // Already registered: code 1 and no new number, and the limit is not asked.
    if (who && *who == caller->who) return PlayerAnswer(config, 1, 0);
    // A number registered from another installation is not theirs to use.
    if (who) return Refused();
  }
  // A new player, or a number the service does not know (its database was replaced).
  if (!mayAddPlayer()) return Refused(429);
  // The gate just above counts as it allows, so it is asked last, when nothing but the insert
  // remains.
  return PlayerAnswer(config, 0x70, store.AddPlayer(caller->who));
}

// Checks the request's form first and asks the store afterwards, so a malformed post costs no
// database work. The version is looked at after the caller has proved genuine.
Answer RegisterScore(const ServiceConfig& config, RankStore& store, const Query& query,
                     const std::string& body) {
  const auto caller = ReadCaller(query);
  const auto months = All(query, "ym");
  const auto score = Number(One(query, "s"), 0, kMaxScore);
  // The month has to be there exactly twice with the same text; 200405 and 0200405 would not
  // match.
  if (!caller || !score || months.size() != 2 || months[0] != months[1]) return Refused();
  const auto ym = Number(months[0], 0, 999912);
  if (!ym || !ValidMonth(*ym) || body.size() != 60) return Refused();
  FolderBytes folder{};
  std::copy(body.begin(), body.end(), folder.begin());
  // The body is 30 little-endian 16-bit values, each below 512: the bytes FF 01 make 511 and pass,
  // 00 02 make 512 and are refused.
  for (size_t i = 0; i < 30; ++i)
    if ((uint8_t(folder[2 * i]) | uint8_t(folder[2 * i + 1]) << 8) >= 512) return Refused();
  if (!Genuine(store, *caller)) return Refused();
  if (config.refuseVersion) return PlayerAnswer(config, kVersionRefused, 0);

  const ScoreResult result =
      store.PostScore(caller->player, int32_t(*ym), int32_t(*score), folder, ServiceDate(config));
  std::string answer(kScoreAnswerBytes, '\0');
  answer[0] = 1;
  PutWord(answer, 1, result.place);
  PutWord(answer, 5, result.best);
  // Scores start at 9, names at 49 and player numbers at 169, so the second row goes to 13, 61 and
  // 173. With fewer than ten rows the remaining fields stay zero, and so does the end of a name
  // shorter than 12 bytes.
  for (size_t i = 0; i < result.topTen.size() && i < 10; ++i) {
    const RankRow& row = result.topTen[i];
    PutWord(answer, 9 + 4 * i, row.score);
    std::copy_n(row.name.begin(), std::min<size_t>(row.name.size(), 12),
                answer.begin() + 49 + 12 * i);
    PutWord(answer, 169 + 4 * i, row.player);
  }
  // The folder on record, which belongs to the best score and need not be the one just posted.
  std::copy(result.folder.begin(), result.folder.end(), answer.begin() + 209);
  return Ok(answer);
}

// The owner x0 may be someone other than the caller. ym is checked for its range alone; a month
// that does not exist finds no record and gives code 2.
Answer RankedFolder(const ServiceConfig& config, RankStore& store, const Query& query) {
  const auto caller = ReadCaller(query);
  const auto ym = Number(One(query, "ym"), 0, 999912);
  const auto owner = Number(One(query, "x0"), 1, INT32_MAX);
  if (!caller || !ym || !owner) return Refused();
  // The version is refused before anything about the caller is looked at, as for a
  // registration: a game that is too old learns so whoever asks (the connection test asks as
  // nobody in particular).
  if (config.refuseVersion) return PlayerAnswer(config, kVersionRefused, 0);
  if (!Genuine(store, *caller)) return Refused();
  const auto folder = store.Folder(int32_t(*owner), int32_t(*ym));
  std::string answer(kPlayerAnswerBytes, '\0');
  if (!folder) {
    answer[0] = 2;  // nothing on record for that player this month
    return Ok(answer);
  }
  answer[0] = 1;
  std::copy(folder->begin(), folder->end(), answer.begin() + 1);
  return Ok(answer);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes percent escapes and leaves a plus sign as it is. An escape that is cut short or not
// hexadecimal, and %00, make the whole text invalid.
std::optional<std::string> Decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: for %4 the size is 2, and 0 + 2 >= 2 refuses it.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = Hex(text[i + 1]), low = Hex(text[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += char(high << 4 | low);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<Query> ParseQuery(const std::string& target) {
  Query query;
  const size_t mark = target.find('?');
  // No query is an empty one, not an error; nothing is returned for bad escapes alone.
  if (mark == std::string::npos) return query;
  const std::string text = target.substr(mark + 1);
  size_t start = 0;
  // The last round sets start to size + 1, which ends the loop. Empty pairs are skipped, so a=1&&b
  // gives a with 1 and b with an empty value.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    // Split before decoding, so an escaped & or = stays part of its key or value.
    const auto key = Decode(pair.substr(0, equals));
    const auto value = Decode(equals == std::string::npos ? "" : pair.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    query.emplace_back(*key, *value);
  }
  return query;
}

int32_t ServiceDate(const ServiceConfig& config) {
  // A configured date wins, which keeps answers repeatable; 0 stands for the local date of the
  // machine. 7 March 2024 becomes 20240307.
  if (config.today != 0) return config.today;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

Answer HandleIsr(const ServiceConfig& config, RankStore& store, const Query& query,
                 const std::string& body, const NewPlayerGate& mayAddPlayer) {
  if (config.maintenance) return {200, "MT", ""};
  // A missing or repeated key gives an empty optional, which is unequal to the expected value and
  // so is refused too.
  if (One(query, "uid") != kUid || One(query, "k") != config.serviceKey ||
      One(query, "v0") != config.serviceV0)
    return Refused();
  const auto kinds = All(query, "ty");
  // A registration is recognised by having no ty at all; an empty ty counts as a value and is
  // refused further down.
  if (kinds.empty()) return RegisterPlayer(config, store, query, mayAddPlayer);
  if (kinds.size() != 1) return Refused();
  if (kinds[0] == "qelsr") return RegisterScore(config, store, query, body);
  if (kinds[0] == "qelfg") return RankedFolder(config, store, query);
  return Refused();
}

Answer HandleDataget(const ServiceConfig& config, const Query& query, const std::string& host) {
  if (config.maintenance) return {503, "MT", ""};
  const auto path = One(query, "path");
  if (!path || host.empty()) return Refused(403);
  // https://HOST/wp-json/qelvan/data/rank/N.dat, HOST the Host header with or without its port.
  const std::string scheme = "https://";
  const std::string folder = "/wp-json/qelvan/data/rank/";
  if (path->rfind(scheme, 0) != 0) return Refused(403);
  const size_t slash = path->find('/', scheme.size());
  if (slash == std::string::npos) return Refused(403);
  const std::string pathHost = path->substr(scheme.size(), slash - scheme.size());
  std::string bareHost = host;
  // A colon inside brackets belongs to an IPv6 address. For [::1]:8443 the last colon comes after
  // the bracket and the port is cut off; [::1] stays whole.
  const size_t bracket = host.rfind(']');
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    bareHost = host.substr(0, colon);
  if (pathHost.empty() || !(EqualNoCase(pathHost, host) || EqualNoCase(pathHost, bareHost)))
    return Refused(403);
  const std::string rest = path->substr(slash);
  if (rest.rfind(folder, 0) != 0) return Refused(403);
  const std::string file = rest.substr(folder.size());
  // The name must be one to six digits and .dat, with nothing after it: 12.dat has its dot at 2,
  // and 2 + 4 is the full length of 6. Slashes and dots in the number fail the digit check below.
  const size_t dot = file.find(".dat");
  if (dot == std::string::npos || dot == 0 || dot > 6 || dot + 4 != file.size())
    return Refused(403);
  const std::string number = file.substr(0, dot);
  if (!std::all_of(number.begin(), number.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return Refused(403);

  // Only a name made of the checked digits is ever opened.
  std::ifstream in(config.dataDir / "rank" / (number + ".dat"), std::ios::binary);
  if (!in) return {404, "NG", ""};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // At most the first 4096 bytes are sent, however long the file is.
  return Ok(bytes.str().substr(0, 4096));
}

bool ToShiftJis(const std::string& utf8, size_t limit, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) return false;
  // A character has at least one byte in UTF-8 and at most two in CP932, so twice the input is
  // enough room.
  std::string result(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outPtr = result.data();
  size_t outLeft = result.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Text that has no CP932 form or is not valid UTF-8 ends here, with out left unchanged.
  if (rc == size_t(-1)) return false;
  result.resize(result.size() - outLeft);
  size_t cut = 0;
  while (cut < result.size()) {
    const auto lead = uint8_t(result[cut]);
    // These lead bytes start a two-byte character, which must not be split: with a limit of 12 and
    // 11 bytes taken, such a character is left out whole.
    const size_t width = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    if (cut + width > limit) break;
    cut += width;
  }
  out = result.substr(0, cut);
  return true;
}

// Empty lines at the end are dropped, but those in between keep their place on the page. On false
// the config may be partly filled, so the caller must not go on with it; main exits.
bool LoadMessage(const std::string& utf8Text, ServiceConfig& config, std::string& error) {
  std::vector<std::string> lines;
  std::istringstream in(utf8Text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    error = "the message file is empty";
    return false;
  }
  if (lines.size() > 12) {
    error = "the message has more than 12 lines (four pages of three)";
    return false;
  }
  config.message.assign(kMessageBytes, '\0');
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string sjis;
    // A line longer than 30 bytes is cut without an error; the number in the message counts from
    // 1.
    if (!ToShiftJis(lines[i], 30, sjis)) {
      error = fmt::format("line {} of the message cannot be written in Shift-JIS", i + 1);
      return false;
    }
    std::copy(sjis.begin(), sjis.end(), config.message.begin() + 30 * i);
  }
  // Three lines to a page, rounded up: 4 lines give 6 / 3 = 2 pages, 12 lines give 4.
  config.messagePages = int32_t((lines.size() + 2) / 3);
  return true;
}

}  // namespace rankd
