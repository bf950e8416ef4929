// Game text for the content: message tables, fixed-width name tables and item records, written
// from UTF-8 in code page 932, plus two helpers for building files from parts.
#include "text_tables.h"

#include <cerrno>
#include <iconv.h>
#include <fmt/format.h>

#include "build.h"
#include "text_fit.h"
#include "zip_writer.h"

namespace pack {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Turns UTF-8 text and numbers from json into the byte layouts of the game's tables. Strings go
// through EncodeGameText, which resolves the brace marks, and FixedText, which pads the result to
// its field; message records and name tables are built on that pair. Builders pass down a `where`
// path that gains an index per level, so a PackError points at the entry at fault. The
// registration object at the end makes the builders reachable by generator name.
constexpr int kLineBytes = 30;

// Converts in one iconv call, so the buffer is sized beforehand at two bytes per UTF-8 byte plus
// four. A three-byte kana gets 10 bytes, uses 2 and leaves outLeft at 8, so the final resize keeps
// 2.
Bytes ToCodePage932(const std::string& utf8, const std::string& where) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) throw PackError(where + ": this system has no code page 932 converter");
  Bytes out(utf8.size() * 2 + 4);
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) {
    // EncodeGameText hands over the text between marks piece by piece, so the quoted text and the
    // byte offset both refer to that piece.
    throw PackError(fmt::format("{}: \"{}\" has a character code page 932 cannot hold (at byte {})",
                                where, utf8, utf8.size() - inLeft));
  }
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

Bytes EncodeGameText(const std::string& text, const std::string& where) {
  Bytes out;
  std::string plain;
  // Plain text is collected and converted in runs. A run must be flushed before a mark's bytes are
  // appended, or they would land ahead of the text they follow: "A{x0A}B" gives 41 0A 42.
  auto flush = [&] {
    Append(out, ToCodePage932(plain, where));
    plain.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      plain += text[i];
      continue;
    }
    // Tested before the search for '}', since a doubled brace needs no closing one.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      plain += '{';
      ++i;
      continue;
    }
    const size_t close = text.find('}', i);
    if (close == std::string::npos)
      throw PackError(where + ": '{' without '}' (write {{ for a brace)");
    const std::string name = text.substr(i + 1, close - i - 1);
    flush();
    if (name == "arg") {
      out.insert(out.end(), {0x81, 0x8F});
    } else if (name == "board") {
      out.insert(out.end(), {0x81, 0x90});
    } else if (name.size() == 3 && name[0] == 'x' &&
               name.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      // Exactly two hex digits reach this point, so stoi cannot fail and the value fits a byte. It
      // skips the code page conversion.
      out.push_back(static_cast<uint8_t>(std::stoi(name.substr(1), nullptr, 16)));
    } else {
      throw PackError(
          fmt::format("{}: unknown mark {{{}}} (known: {{arg}}, {{board}}, {{xHH}})", where, name));
    }
    i = close;
  }
  flush();
  return out;
}

Bytes FixedText(const std::string& text, size_t width, const std::string& where) {
  Bytes bytes = EncodeGameText(text, where);
  // The width counts encoded bytes, not characters: 30 bytes hold 15 two-byte characters. Text
  // that fills the width exactly gets no terminating zero.
  if (bytes.size() > width) {
    throw PackError(fmt::format("{}: \"{}\" takes {} bytes in code page 932; at most {} fit", where,
                                text, bytes.size(), width));
  }
  bytes.resize(width, 0);
  return bytes;
}

Bytes MessageRecord(const json& lines, int recordSize, const std::string& where) {
  Bytes record;
  if (lines.is_null()) return Bytes(size_t(recordSize), 0);
  if (!lines.is_array() || lines.size() > size_t(recordSize / kLineBytes)) {
    throw PackError(
        fmt::format("{}: a message is a list of at most {} lines", where, recordSize / kLineBytes));
  }
  // Each line takes its full 30 bytes, so line i starts at offset 30 * i however short the lines
  // before it are. Lines left out become zeros in the resize below.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].is_string()) throw PackError(fmt::format("{}[{}]: expected text", where, i));
    Append(record,
           FixedText(lines[i].get<std::string>(), kLineBytes, fmt::format("{}[{}]", where, i)));
  }
  record.resize(size_t(recordSize), 0);
  return record;
}

Bytes MessageTable(const json& value, const std::string& where) {
  const json& records = value.is_array() ? value : value.value("records", json::array());
  const int recordSize = value.is_object() ? value.value("record", 90) : 90;
  if (recordSize != 90 && recordSize != 60) throw PackError(where + ".record: 90 or 60");
  if (!records.is_array()) throw PackError(where + ".records: expected a list of messages");
  Bytes table;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string at = fmt::format("{}[{}]", where, i);
    const Bytes record = MessageRecord(records[i], recordSize, at);
    // MessageName takes its numbering from the innermost MessageSourceScope, so a caller that
    // wants message numbers in the error must keep its scope open during this call.
    CheckMessageFits(record, MessageName(i), at);
    Append(table, record);
  }
  // An exact size cuts the last record short (or pads with zeros), as a table ending mid-record.
  if (value.is_object() && value.contains("size")) {
    // The size is in bytes and applies after all records were checked. Three 90-byte records with
    // size 200 keep two whole records and the first 20 bytes of the third.
    const int64_t size = value["size"].get<int64_t>();
    if (size < 0 || size > (1 << 24)) throw PackError(where + ".size: out of range");
    table.resize(size_t(size), 0);
  }
  return table;
}

namespace {

Bytes NameTable(const json& value, const std::string& where) {
  if (!value.is_array()) throw PackError(where + ": expected a list of names");
  Bytes out;
  for (size_t i = 0; i < value.size(); ++i) {
    Append(out, FixedText(value[i].get<std::string>(), 16, fmt::format("{}[{}]", where, i)));
  }
  return out;
}

// Item records of the item-name table: the 16-bit amount in bytes 0..1, the value in byte 3.
Bytes ItemValues(const json& value, const std::string& where) {
  if (!value.is_array()) throw PackError(where + ": expected a list of {\"amount\", \"value\"}");
  Bytes out;
  for (size_t i = 0; i < value.size(); ++i) {
    const int64_t amount = value[i].value("amount", 0);
    const int64_t v = value[i].value("value", 0);
    const int64_t cost = value[i].value("cost", 0);  // skill capacity, byte 2
    if (amount < 0 || amount > 0xFFFF || v < 0 || v > 0xFF || cost < 0 || cost > 0xFF) {
      throw PackError(fmt::format("{}[{}]: amount 0..65535, value and cost 0..255", where, i));
    }
    // The amount is stored high byte first: amount 300, cost 5 and value 7 give 01 2C 05 07. The
    // range check above keeps these casts from dropping bits.
    out.insert(out.end(), {uint8_t(amount >> 8), uint8_t(amount), uint8_t(cost), uint8_t(v)});
  }
  return out;
}

Bytes Concat(const json& value, const fs::path& baseDir, const std::string& where) {
  if (!value.is_array()) throw PackError(where + ": expected a list of contents");
  Bytes out;
  for (size_t i = 0; i < value.size(); ++i) {
    // Parts are joined in list order without padding, so a part's offset is the summed size of
    // those before it.
    Append(out, MakeContent(value[i], baseDir, fmt::format("{}[{}]", where, i)));
  }
  return out;
}

// The constructor runs during static initialisation, so RegisterGenerator has to work before its
// own file's ordinary start-up code has run.
struct Registration {
  Registration() {
    RegisterGenerator("messages", [](const json& v, const fs::path&, const std::string& where) {
      return MessageTable(v, where);
    });
    RegisterGenerator("names16", [](const json& v, const fs::path&, const std::string& where) {
      return NameTable(v, where);
    });
    RegisterGenerator("item_values", [](const json& v, const fs::path&, const std::string& where) {
      return ItemValues(v, where);
    });
    RegisterGenerator("concat", Concat);
    RegisterGenerator("data_dat",
                      [](const json& v, const fs::path& base, const std::string& where) {
                        // The inner content may come from another generator; its finished bytes
                        // become the data.dat member.
                        return MakeDataDatBlock(MakeContent(v, base, where));
                      });
  }
} registration;

}  // namespace
}  // namespace pack
