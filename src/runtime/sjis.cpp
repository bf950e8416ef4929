// Code page 932 to UTF-8 through iconv, and cutting Shift-JIS lines at character boundaries.
#include "runtime/sjis.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

#include "runtime/log.h"

namespace vyr {
namespace {

constexpr char16_t kUndecodable = 0x30FB;  // what the handset's platform shows for such bytes

bool IsLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}
bool IsTrailByte(uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// One converter for the process; reset before each line.
iconv_t Converter() {
  static iconv_t converter = iconv_open("UTF-16LE", "CP932");
  return converter;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string SjisToUtf8(std::span<const uint8_t> bytes) {
  size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;

  char16_t units[kSjisLineUnits];
  size_t count = 0;
  iconv_t cd = Converter();
  if (cd == iconv_t(-1)) {
    LogWarnOnce("sjis-iconv", "No code page 932 converter; Japanese text is shown as dots");
  } else {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  size_t at = 0;
  while (at < n && count < kSjisLineUnits) {
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data() + at));
    size_t inLeft = n - at;
    auto* out = reinterpret_cast<char*>(units + count);
    size_t outLeft = (kSjisLineUnits - count) * sizeof(char16_t);
    const size_t result = cd == iconv_t(-1) ? size_t(-1) : iconv(cd, &in, &inLeft, &out, &outLeft);
    const int error = cd == iconv_t(-1) ? EILSEQ : errno;
    at = n - inLeft;
    count = kSjisLineUnits - outLeft / sizeof(char16_t);
    // iconv writes whole characters only, so a full buffer ends on a character boundary.
    if (result != size_t(-1) || error == E2BIG || count >= kSjisLineUnits) break;
    // An undecodable character (or a lead byte cut off at the end): one dot, then go on.
    const bool pair = IsLeadByte(bytes[at]) && at + 1 < n && IsTrailByte(bytes[at + 1]);
    units[count++] = bytes[at] < 0x80 ? char16_t(bytes[at]) : kUndecodable;
    at += pair ? 2 : 1;
  }

  std::string utf8;
  utf8.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(utf8, cp);
  }
  return utf8;
}

std::string SjisToUtf8(std::string_view bytes) {
  return SjisToUtf8(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

size_t SjisCut(std::span<const uint8_t> bytes, size_t limit) {
  // Bytes past the end of the line do not exist, so a lead byte there has no partner.
  const size_t end = std::min(limit, bytes.size());
  size_t i = 0;
  while (i < end) {
    if (IsLeadByte(bytes[i])) {
      if (i + 1 >= end) break;
      i += 2;
    } else {
      i += 1;
    }
  }
  return i;
}

size_t SjisCut(std::string_view bytes, size_t limit) {
  return SjisCut(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), limit);
}

}  // namespace vyr
