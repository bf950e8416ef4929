// Fetching message records from the data files, the data segments and the scenario area.
#include "resources/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include <iconv.h>

#include "resources/archive.h"
#include "resources/resource_index.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"
#include "runtime/sjis.h"

namespace vyr {

MessageRecord Messages;

void ResetMessages() {
  Messages = MessageRecord{};
}

namespace {

constexpr uint8_t kLeadByte = 0x81;
constexpr uint8_t kInsertionMark = 0x8F;  // 0x81 0x8F
constexpr uint8_t kBoardMarker = 0x90;    // 0x81 0x90
constexpr size_t kArgumentUnits = 128;
constexpr size_t kArgumentBytes = 256;

// System messages that the handset replaced with the records of data segment 35.
struct Override {
  int32_t number;
  int32_t index;
};
constexpr Override kSegment35Overrides[] = {
    {5, 0},   {6, 1},    {7, 2},    {8, 3},    {9, 4},    {10, 5},   {11, 6},
    {15, 7},  {28, 8},   {29, 9},   {30, 10},  {31, 11},  {32, 12},  {33, 13},
    {35, 14}, {39, 15},  {54, 16},  {71, 17},  {76, 18},  {82, 19},  {93, 20},
    {94, 21}, {110, 22}, {111, 23}, {137, 24}, {157, 25}, {158, 26}, {159, 27},
};

// The bytes of the selected table: a view into long-lived storage, or a buffer owned here.
struct Table {
  std::vector<uint8_t> owned;
  std::span<const uint8_t> bytes;
  int64_t offset = 0;  // record offset; outside [0, size] addresses nothing
};

int32_t Header(int32_t word) {
  return Store.ScratchpadHeader[size_t(word)];
}

// [B + start, B + start + length) of the image, or nothing when it is not all inside.
std::span<const uint8_t> ScenarioSpan(int64_t start, int64_t length) {
  const int64_t base = Header(kHeaderScenarioBase);
  const int64_t size = int64_t(Store.Scratchpad.size());
  const int64_t from = base + start;
  if (base < 0 || length < 0 || from < 0 || from > size || length > size - from) {
    LogWarnOnce(fmt::format("message region {} {} {}", base, start, length),
                fmt::format("Message table at scenario offset {} (size {}) lies outside the "
                            "scratchpad; its messages are empty",
                            start, length));
    return {};
  }
  return {Store.Scratchpad.data() + from, size_t(length)};
}

// Unzips the data.dat of a scenario-area block. An empty block (nothing installed) is an
// empty table; a damaged one is logged and read as empty too, so a bad block costs the
// text, not the game in progress.
void UnzipScenarioBlock(Table& table, int64_t start, int64_t length) {
  const auto block = ScenarioSpan(start, length);
  if (block.empty()) return;
  if (auto error = TryUnzipDataDat(block.data(), int64_t(block.size()), table.owned)) {
    LogWarnOnce(fmt::format("message block {} {}", start, length),
                fmt::format("Message block at scenario offset {} is damaged ({}); its messages "
                            "are empty",
                            start, *error));
    table.owned.clear();
  }
  table.bytes = table.owned;
}

// A zipped region, as long as its header word says.
void UnzipZippedRegion(Table& table, const ScenarioRegion& region) {
  UnzipScenarioBlock(table, region.Offset, Header(region.SizeWord));
}

// A fixed-size region, whole.
std::span<const uint8_t> WholeRegion(const ScenarioRegion& region) {
  return ScenarioSpan(region.Offset, region.Room);
}

void ResourceTable(Table& table, std::string_view key) {
  if (const auto* bytes = FindResource(key)) table.bytes = *bytes;
}

void SegmentTable(Table& table, int32_t segment) {
  table.bytes = Store.DataSegments[size_t(segment)];
}

// Source 0: the scenario messages by number range, and the whole-block views of the
// negative numbers. Negative numbers that are not one of those name nothing.
void ScenarioTable(Table& table, int32_t number) {
  if (number >= 0) {
    const int32_t block = number < 400 ? number / 100 : 4;
    const int64_t index = number < 400 ? number % 100 : int64_t(number) - 400;
    int64_t start = kScenarioMessagesRegion.Offset;
    for (int32_t k = 0; k < block; ++k)
      start += std::max(Header(kHeaderScenarioMessagesSizes + k), 0);
    UnzipScenarioBlock(table, start, Header(kHeaderScenarioMessagesSizes + block));
    table.offset = index * kMessageRecordBytes;
    return;
  }
  table.offset = 0;  // the whole-block views start at their first byte
  switch (number) {
    case -100:
      UnzipZippedRegion(table, kScenarioScriptsRegion);
      break;
    case -200:
      UnzipZippedRegion(table, kRequestMessagesRegion);
      break;
    case -300:
      UnzipZippedRegion(table, kRequestScriptsRegion);
      break;
    case -400:
      table.bytes = WholeRegion(kMinus4Region);
      break;
    case -500:
      table.bytes = WholeRegion(kAreaRecordsRegion);
      break;
    case -600:
      table.bytes = WholeRegion(kMinus6Region);
      break;
    case -700:
      table.bytes = WholeRegion(kMinus7Region);
      break;
    case -800:
      table.bytes = WholeRegion(kPlaceRecordsRegion);
      break;
    default:
      table.offset = -1;  // addresses no record
      break;
  }
}

// Fills `table` in place: its view may point into its own buffer.
void SelectTable(Table& table, int32_t number, uint32_t source) {
  const int64_t n = number;
  table.offset = n * kMessageRecordBytes;
  switch (source) {
    case 0:
      ScenarioTable(table, number);
      break;
    case 1:
      UnzipZippedRegion(table, kRequestMessagesRegion);
      break;
    case 2:
      ResourceTable(table, "data/new/10mail_mes.dat");
      break;
    case 3: {
      const auto* hit = std::find_if(std::begin(kSegment35Overrides), std::end(kSegment35Overrides),
                                     [&](const Override& o) { return o.number == number; });
      if (hit != std::end(kSegment35Overrides)) {
        SegmentTable(table, 35);
        table.offset = int64_t(hit->index) * kMessageRecordBytes;
      } else {
        SegmentTable(table, 11);
      }
      break;
    }
    case 4:
    case 5:
      SegmentTable(table, source == 4 ? 12 : 13);
      table.offset = n * kShortMessageRecordBytes;
      break;
    case 6:
      // Each board entry is a 30-byte title followed by its three messages.
      table.bytes = WholeRegion(kRequestBoardRegion);
      table.offset = 30 + 300 * (n / 3) + kMessageRecordBytes * (n % 3);
      break;
    case 10:
      ResourceTable(table, "data/new/sys_mes2.dat");
      break;
    case 11:
      ResourceTable(table, "data/new/sina_mes2.dat");
      break;
    default:
      break;  // no table: three empty lines
  }
}

// One 30-byte line with the first insertion mark replaced by `insertion`.
std::vector<uint8_t> MakeLine(const uint8_t (&raw)[kMessageLineBytes + 1],
                              const std::vector<uint8_t>& insertion) {
  size_t length = 0;
  while (length < size_t(kMessageLineBytes) && raw[length] != 0) ++length;
  size_t mark = length;
  for (size_t i = 0; i + 1 < length; ++i) {
    if (raw[i] == kLeadByte && raw[i + 1] == kInsertionMark) {
      mark = i;
      break;
    }
  }
  if (mark == length) return std::vector<uint8_t>(raw, raw + length);
  // The line keeps its length plus the insertion; the two mark bytes leave two zeros at the end.
  std::vector<uint8_t> line(length + insertion.size(), 0);
  std::copy(raw, raw + mark, line.begin());
  std::copy(insertion.begin(), insertion.end(), line.begin() + ptrdiff_t(mark));
  std::copy(raw + mark + 2, raw + length, line.begin() + ptrdiff_t(mark + insertion.size()));
  return line;
}

// UTF-8 to UTF-16 units, whole characters only, at most `limit` units. Malformed sequences
// become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text, size_t limit) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = uint8_t(text[i]);
    uint32_t cp = 0xFFFD;
    size_t extra = 0;
    uint32_t minimum = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, extra = 1, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, extra = 2, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, extra = 3, minimum = 0x10000;
    } else {
      extra = 0, cp = 0xFFFD;
    }
    size_t used = 1;
    bool ok = b < 0x80 || extra > 0;
    for (size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size() || (uint8_t(text[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = cp << 6 | (uint8_t(text[i + k]) & 0x3F);
      used = k + 1;
    }
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    i += used;
    const size_t units = cp >= 0x10000 ? 2 : 1;
    if (out.size() + units > limit) break;
    if (units == 2) {
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

iconv_t ToCodePage932() {
  static iconv_t converter = iconv_open("CP932", "UTF-16LE");
  return converter;
}

}  // namespace

std::vector<uint8_t> InsertionText(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8, kArgumentUnits);
  std::vector<uint8_t> out;
  iconv_t cd = ToCodePage932();
  if (cd == iconv_t(-1)) {
    LogWarnOnce("cp932-out", "No code page 932 converter; message arguments keep ASCII only");
  }
  for (size_t i = 0; i < units.size();) {
    const size_t count = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
    char in[4];
    for (size_t k = 0; k < count; ++k) {
      in[2 * k] = char(units[i + k] & 0xFF);
      in[2 * k + 1] = char(units[i + k] >> 8);
    }
    char converted[8];
    size_t produced = 0;
    if (cd != iconv_t(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char* inPtr = in;
      size_t inLeft = 2 * count;
      char* outPtr = converted;
      size_t outLeft = sizeof converted;
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0) {
        produced = sizeof converted - outLeft;
      }
    } else if (units[i] < 0x80) {
      converted[0] = char(units[i]);
      produced = 1;
    }
    if (produced == 0) {
      converted[0] = '?';
      produced = 1;
    }
    if (out.size() + produced > kArgumentBytes) break;
    out.insert(out.end(), converted, converted + produced);
    i += count;
  }
  return out;
}

void FetchMessage(int32_t number, const std::optional<std::string>& argument, uint32_t source) {
  std::vector<uint8_t> insertion;
  if (argument && !argument->empty()) insertion = InsertionText(*argument);
  Messages.RevealCount = 0;
  if (number == Messages.LastMessageNumber && source == Messages.LastMessageSource && !argument) {
    return;
  }

  Table table;
  SelectTable(table, number, source);
  const int64_t size = int64_t(table.bytes.size());
  // An offset before the table (a negative number) addresses nothing, like one past its end.
  int64_t offset = table.offset < 0 ? size : std::min(table.offset, size);
  for (auto& line : Messages.MessageLines) {
    uint8_t raw[kMessageLineBytes + 1] = {};
    const int64_t n = std::min<int64_t>(kMessageLineBytes, size - offset);
    if (n > 0) std::memcpy(raw, table.bytes.data() + offset, size_t(n));
    offset += std::max<int64_t>(n, 0);
    if (raw[0] == kLeadByte && raw[1] == kBoardMarker) Messages.BoardPhase = kBoardMarkerPhase;
    line = MakeLine(raw, insertion);
  }
  Messages.LastMessageNumber = number;
  Messages.LastMessageSource = source;
}

std::array<std::string, 3> MessageLinesUtf8() {
  std::array<std::string, 3> out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = SjisToUtf8(Messages.MessageLines[i]);
  return out;
}

}  // namespace vyr
