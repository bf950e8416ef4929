// Player and score registration, the ranked folder and the ranking battle download. Answers
// are outside input: each is read from a zero-filled buffer of the layout's size, and values
// that would mislead the game (a month 13, a folder entry past the table, a damaged battle
// file) are refused.
#include "online/ranking_requests.h"

#include <algorithm>
#include <cstring>
#include <random>

#include <fmt/format.h>

#include "config/online_settings.h"
#include "online/online_state.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"
#include "runtime/sjis.h"

namespace vyr {

namespace {

// A folder answer fills this size exactly as well: the code byte and 30 two-byte entries, 1 + 2 ×
// 30 = 61.
constexpr int32_t kPlayerAnswerBytes = 61;
// The code byte, place and best score (0..8), ten scores (9..48), ten names (49..168), ten player
// ids (169..208) and 30 folder entries (209..268).
constexpr int32_t kScoreAnswerBytes = 269;
constexpr int32_t kNameBytes = 12;

int32_t& Word(int32_t w) {
  return Store.ScratchpadHeader[size_t(w)];
}

// A short body leaves zeros behind it and a long one is cut at N, so the parsers can read any
// fixed offset below N without checking the body's length.
template <size_t N>
std::array<uint8_t, N> ZeroFilled(std::span<const uint8_t> body) {
  std::array<uint8_t, N> buffer{};
  std::copy_n(body.begin(), std::min(body.size(), N), buffer.begin());
  return buffer;
}

// The bytes are widened to uint32_t before shifting, so a first byte of 0x80 or more gives a
// negative number instead of overflowing an int: FF FF FF FF reads as -1.
int32_t BigEndianAt(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// Low byte first, unlike the four-byte numbers of the same answers. FD 01 is 509 and is kept; FE
// 01 is 510, the limit, and becomes 0.
int32_t FolderValueAt(const uint8_t* p) {
  const int32_t value = p[0] | p[1] << 8;
  return value < kRankFolderEntryLimit ? value : 0;
}

// The query values every request carries after its own.
std::string IdentityQuery() {
  const auto& h = Store.ScratchpadHeader;
  return fmt::format("p={}&n1={}&n2={}&n3={}&ym={}", h[kPlayerNumberWord], h[kInstallationWord1],
                     h[kInstallationWord1 + 1], h[kInstallationWord1 + 2], RankingMonthValue());
}

// `query` goes in last and unescaped, so callers pass finished name=value pairs without a leading
// ampersand.
std::string IsrUrl(const std::string& query) {
  return fmt::format("{}{}party/sreg/isr.php?uid=VGFKVIONZJIP&k={}&v0={}&{}",
                     OnlineSettings.ServiceBaseUrl, kServicePrefix, OnlineSettings.ServiceKey,
                     OnlineSettings.ServiceV0, query);
}

// The service's message: the page count at byte 1 (at most the four pages the message holds),
// bytes 2..60 of the answer buffer and the body's bytes 61..361.
void StoreServiceMessage(const std::array<uint8_t, kPlayerAnswerBytes>& buffer,
                         std::span<const uint8_t> body) {
  Ranking.ServiceMessagePages = std::min<int32_t>(buffer[1], kMaxServiceMessagePages);
  // Cleared first, so a shorter message keeps no tail of an earlier one.
  Ranking.ServiceMessage.fill(0);
  std::copy(buffer.begin() + 2, buffer.end(), Ranking.ServiceMessage.begin());
  const size_t head = kPlayerAnswerBytes - 2;
  // Both copies put body byte b at message position b - 2: the buffer gives positions 0..58, and
  // body byte 61 continues at 59. The loop stops at whichever ends first, the message or the body.
  for (size_t i = 0;
       head + i < Ranking.ServiceMessage.size() && kPlayerAnswerBytes + i < body.size(); ++i)
    Ranking.ServiceMessage[head + i] = body[kPlayerAnswerBytes + i];
}

// The image offset of the stored ranking battle file, or -1 when the image cannot hold it.
int64_t RankDataOffset() {
  // Summed in 64 bits so that a large base cannot wrap. The base is tested by itself because a
  // small negative one, such as -100, would still give a positive offset.
  const int64_t offset = int64_t(Word(kHeaderScenarioBase)) + kRankDataOffset;
  if (Word(kHeaderScenarioBase) < 0 || offset + kRankFileSize > int64_t(Store.Scratchpad.size()))
    return -1;
  return offset;
}

}  // namespace

int32_t RankingMonthValue() {
  return Word(kRankYearWord) * 100 + Word(kRankMonthWord);
}

std::string ServiceHost(const std::string& baseUrl) {
  const size_t scheme = baseUrl.find("://");
  std::string authority = scheme == std::string::npos ? baseUrl : baseUrl.substr(scheme + 3);
  authority = authority.substr(0, authority.find('/'));
  // A bracketed IPv6 address contains colons, so it is cut after its closing bracket rather than
  // at the first colon. Without a closing bracket, npos + 1 is 0 and the host comes out empty.
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

void ApplyPlayerAnswer(const std::string& status, std::span<const uint8_t> body) {
  TaskStatus() = 1;
  if (status != "OK") {
    TaskStatus() = StatusToTask(status);
    return;
  }
  const auto buffer = ZeroFilled<kPlayerAnswerBytes>(body);
  TaskStatus() = buffer[0];
  if (buffer[0] == kAnswerNewPlayer) {
    const int32_t number = BigEndianAt(&buffer[5]);
    // A number of 0 leaves both the stored player number and the 0x70 code in place.
    if (number != 0) {
      Word(kPlayerNumberWord) = number;
      TaskStatus() = 1;
    }
  } else if (buffer[0] == kAnswerMessage) {
    // A message uses the bytes from 1 on for its page count and text, so this must return before
    // they are read as a date.
    StoreServiceMessage(buffer, body);
    return;
  }
  // No message came, so the page count of an earlier one must not remain.
  Ranking.ServiceMessagePages = 0;
  // 20240315 gives 202403 after the first division, month 3 after the remainder and year 2024
  // below. A negative date gives a month of 0 or less and is refused too.
  const int32_t date = BigEndianAt(&buffer[1]);
  const int32_t month = (date / 100) % 100;
  if (month < 1 || month > 12) {
    // A false month would start a new ranking month and zero the best score: keep the words,
    // and let a registration that would go on to the month check fail instead.
    LogWarn("The ranking service sent an impossible date {}", date);
    // Other codes stay as they are, and a player number taken above stays stored.
    if (TaskStatus() == 1) TaskStatus() = 255;
    return;
  }
  Word(kServiceYearWord) = date / 10000;
  Word(kServiceMonthWord) = month;
}

// A failed exchange has no headers, so the status is an empty string and TaskStatus ends as 200.
void RegisterPlayer() {
  TaskStatus() = 1;
  HttpGetRequest request(IsrUrl(IdentityQuery()));
  ApplyPlayerAnswer(QueryStatusHeader(request), ReadResponseBody(request));
}

void ApplyScoreAnswer(const std::string& status, std::span<const uint8_t> body) {
  TaskStatus() = 255;
  if (status != "OK") {
    TaskStatus() = StatusToTask(status);
    return;
  }
  const auto buffer = ZeroFilled<kScoreAnswerBytes>(body);
  // Read as a signed byte: 0xFF becomes -1, not the 255 used for a bad status. With any code but 1
  // the place, best score and tables keep their earlier values.
  TaskStatus() = int8_t(buffer[0]);
  if (TaskStatus() != 1) return;
  Word(kRankPlaceWord) = BigEndianAt(&buffer[1]);
  Word(kBestScoreWord) = BigEndianAt(&buffer[5]);
  for (int32_t i = 0; i < kRankRows; ++i) {
    Ranking.RankScores[i] = BigEndianAt(&buffer[9 + 4 * i]);
    const uint8_t* name = &buffer[49 + kNameBytes * i];
    // A name that fills all 12 bytes has no terminator; find then returns the end and the length
    // is 12.
    const size_t length = std::find(name, name + kNameBytes, 0) - name;
    Ranking.RankNames[i] = SjisToUtf8(std::span<const uint8_t>(name, length));
    Ranking.RankPlayerIds[i] = BigEndianAt(&buffer[169 + 4 * i]);
  }
  for (int32_t i = 0; i < kRankFolderSize; ++i)
    Ranking.RegisteredFolder[i] = FolderValueAt(&buffer[209 + 2 * i]);
}

// The score sent is the best-score header word, so it must be set before the call; an accepted
// answer then overwrites it with the service's value. Each entry goes out low byte first, the
// order FolderValueAt reads: 300 is sent as 2C 01.
void RegisterScore(std::span<const int32_t, 30> folder) {
  TaskStatus() = 255;
  const int32_t ym = RankingMonthValue();
  const std::string url =
      IsrUrl(fmt::format("ty=qelsr&ym={}&s={}&{}", ym, Word(kBestScoreWord), IdentityQuery()));
  std::vector<uint8_t> body;
  for (int32_t entry : folder) {
    body.push_back(uint8_t(entry & 0xFF));
    body.push_back(uint8_t((entry >> 8) & 0xFF));
  }
  HttpPostRequest request(url, {{"Content-Type", "application/octet-stream"}}, std::move(body));
  ApplyScoreAnswer(QueryStatusHeader(request), ReadResponseBody(request));
}

// Only the message code keeps the old folder. Any other code replaces all 30 entries, and an empty
// "OK" body sets them to 0.
void ApplyFolderAnswer(const std::string& status, std::span<const uint8_t> body) {
  TaskStatus() = 1;
  if (status != "OK") {
    TaskStatus() = StatusToTask(status);
    return;
  }
  const auto buffer = ZeroFilled<kPlayerAnswerBytes>(body);
  TaskStatus() = buffer[0];
  if (buffer[0] == kAnswerMessage) {
    StoreServiceMessage(buffer, body);
    return;
  }
  Ranking.ServiceMessagePages = 0;
  for (int32_t i = 0; i < kRankFolderSize; ++i)
    Ranking.RankedFolder[i] = FolderValueAt(&buffer[1 + 2 * i]);
}

// `place` is a row index into RankPlayerIds, which ApplyScoreAnswer fills, so a score registration
// has to succeed first. A place out of range sends nothing and leaves TaskStatus at 1.
void FetchRankedFolder(int32_t place) {
  TaskStatus() = 1;
  if (place < 0 || place >= kRankRows) {
    LogWarnOnce("ranked-folder-place", fmt::format("No ranking place {}", place));
    return;
  }
  HttpGetRequest request(IsrUrl(
      fmt::format("ty=qelfg&x0={}&{}", Ranking.RankPlayerIds[size_t(place)], IdentityQuery())));
  ApplyFolderAnswer(QueryStatusHeader(request), ReadResponseBody(request));
}

bool CheckRankFile(std::span<const uint8_t> file) {
  if (file.size() != size_t(kRankFileSize)) return false;
  for (int32_t k = 0; k < kRankEncounters; ++k) {
    int32_t viruses = 0;
    for (int32_t v = 0; v < 3; ++v) {
      // A word of 0x3214 is kind 5, row 2, column 3. Only these first 120 bytes are checked; the
      // panel words after them are not.
      const int32_t word = BigEndianAt(&file[size_t(4 * (3 * k + v))]);
      const int32_t kind = (word >> 2) & 0x3F, row = (word >> 8) & 0xF;
      const int32_t column = (word >> 12) & 0xF;
      if (column == 0) continue;  // no virus in this slot
      if (column > 5 || row > 2 || kind >= kRankVirusKinds) return false;
      ++viruses;
    }
    if (viruses == 0) return false;
  }
  return true;
}

// TaskStatus stays 1 through every early return and becomes 0 only once the file is stored and
// flushed. The checks come before the first write, so a refused file never touches the stored
// copy.
void DownloadRankData(int32_t n) {
  TaskStatus() = 1;
  // Percent-encoded because this whole address travels as one query value of the request below.
  const std::string address =
      fmt::format("https%3A%2F%2F{}%2Fwp-json%2Fqelvan%2Fdata%2Frank%2F{}.dat",
                  ServiceHost(OnlineSettings.ServiceBaseUrl), n);
  HttpGetRequest request(
      fmt::format("{}/wp-json/qelvan/sreg/dataget.php?path={}&offset={}&length={}&checkmodel={}",
                  OnlineSettings.ServiceBaseUrl, address, 0, 0, false));
  const auto& answer = request.answer();
  if (!answer.completed) return;
  // An error page is not ranking data.
  if (answer.httpStatus != 200) {
    LogWarn("The ranking battle download answered HTTP status {}", answer.httpStatus);
    return;
  }
  const std::vector<uint8_t> body = ReadResponseBody(request);
  if (!CheckRankFile(body)) {
    LogWarn("The ranking battle file from the service is not usable ({} bytes)", body.size());
    return;
  }
  const int64_t offset = RankDataOffset();
  if (offset < 0) {
    LogWarn("The scratchpad has no room for the ranking battle file");
    return;
  }
  uint8_t* stored = Store.Scratchpad.data() + offset;
  std::array<uint8_t, kRankFileSize> previous{};
  // Kept for putting back if the flush fails. Both copies are 240 bytes, as CheckRankFile accepts
  // no other size.
  std::memcpy(previous.data(), stored, previous.size());
  std::memcpy(stored, body.data(), body.size());
  if (!FlushHeader()) {
    // Not on disk: keep the image as the file still has it, and report the failure.
    std::memcpy(stored, previous.data(), previous.size());
    return;
  }
  TaskStatus() = 0;
  LoadRankData();
}

// More lenient than RankDataOffset: a copy cut off by the end of the image is read as far as it
// goes and the rest is zero. A negative base or a start past the end gives all-zero tables.
void LoadRankData() {
  std::array<uint8_t, kRankFileSize> buffer{};
  const int64_t start = int64_t(Word(kHeaderScenarioBase)) + kRankDataOffset;
  if (Word(kHeaderScenarioBase) >= 0 && start < int64_t(Store.Scratchpad.size())) {
    const size_t n = std::min<size_t>(buffer.size(), Store.Scratchpad.size() - size_t(start));
    std::memcpy(buffer.data(), Store.Scratchpad.data() + start, n);
  }
  LoadRankTables(buffer);
}

void LoadRankTables(std::span<const uint8_t, kRankFileSize> file) {
  for (int32_t k = 0; k < kRankEncounters; ++k)
    for (int32_t i = 0; i < 3; ++i) {
      // For encounter 1, slot 1, the virus word is at byte 16 and the panel word at 136.
      Ranking.RankVirusTable[k][i] = BigEndianAt(&file[size_t(4 * (3 * k + i))]);
      Ranking.RankPanelTable[k][i] = BigEndianAt(&file[size_t(120 + 4 * (3 * k + i))]);
    }
}

void AppendNewRecord() {
  Ranking.RankResultText += "New Record!";
}

bool ChooseInstallationIds() {
  int32_t* ids = &Word(kInstallationWord1);
  // One non-zero number is enough to keep all three, since changing any would break the tie to the
  // player number.
  if (ids[0] != 0 || ids[1] != 0 || ids[2] != 0) return false;
  // Not the game's random source: these must differ between installations and must not shift
  // the game's own sequence (a --seed run stays the same).
  std::random_device device;
  // Starting at 1 keeps a drawn number from being 0, so a later call sees the numbers as already
  // chosen.
  std::uniform_int_distribution<int32_t> draw(1, INT32_MAX);
  for (int i = 0; i < 3; ++i) ids[i] = draw(device);
  return true;
}

// The header is flushed only when numbers were drawn. If that fails, they still serve from memory.
void EnsureInstallationIds() {
  if (ChooseInstallationIds() && !FlushHeader())
    LogWarn("Could not store this installation's service numbers");
}

}  // namespace vyr
