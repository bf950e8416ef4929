// Fixed-size record tables (chips, actions, attack patterns, mails, virus records and the like)
// from rows of named fields, so each table reads as a list rather than as hex.
#include <fmt/format.h>

#include "build.h"
#include "text_tables.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Turns a JSON document with a layout and a list of rows into one flat run of binary records.
// Records loads the document, has ParseLayout turn the field strings into Field entries, then
// calls PutField for each field of each record, appending to one shared buffer. Fields must be
// written in layout order, because a low nibble is merged into the byte that the high nibble
// before it has just added. A number outside its field's range throws a PackError that names the
// row and field.
enum class Kind { Unsigned, Signed, HighNibble, LowNibble, Text, Zero };

struct Field {
  // Empty for a field given as a bare type. Such a field takes a value only by position, so a row
  // written as an object leaves it zero.
  std::string name;
  Kind kind;
  int size;  // bytes; nibble fields share one byte and count 1 on the high one, 0 on the low one
};

// Splits each string at its first colon into name and type; the order of the list is the byte
// order of the record.
std::vector<Field> ParseLayout(const json& layout, const std::string& where) {
  if (!layout.is_array() || layout.empty())
    throw PackError(where + ": a list of fields such as \"name:u8\"");
  std::vector<Field> fields;
  for (size_t i = 0; i < layout.size(); ++i) {
    if (!layout[i].is_string()) throw PackError(where + ": fields are strings");
    std::string spec = layout[i];
    size_t colon = spec.find(':');
    Field f;
    f.name = colon == std::string::npos ? "" : spec.substr(0, colon);
    std::string type = colon == std::string::npos ? spec : spec.substr(colon + 1);
    // Accepts the prefix followed by digits only, with a size of 1..4096: "text12" gives n = 12,
    // while "text" and "text0" fall through to the unknown type error.
    auto sized = [&](const char* prefix, int& n) {
      size_t len = std::char_traits<char>::length(prefix);
      if (type.compare(0, len, prefix) != 0 || type.size() == len) return false;
      if (type.find_first_not_of("0123456789", len) != std::string::npos) return false;
      n = std::stoi(type.substr(len));
      return n > 0 && n <= 4096;
    };
    int n = 0;
    if (type == "u8" || type == "u16" || type == "u32") {
      f.kind = Kind::Unsigned;
      f.size = std::stoi(type.substr(1)) / 8;
    } else if (type == "i8" || type == "i16" || type == "i32") {
      f.kind = Kind::Signed;
      f.size = std::stoi(type.substr(1)) / 8;
    } else if (type == "hi4") {
      f.kind = Kind::HighNibble;
      f.size = 1;
    } else if (type == "lo4") {
      f.kind = Kind::LowNibble;
      f.size = 0;
      // PutField merges a low nibble into the last byte written, which is the right byte only
      // directly after a hi4 field.
      if (fields.empty() || fields.back().kind != Kind::HighNibble)
        throw PackError(where + ": \"lo4\" follows a \"hi4\" field (they share one byte)");
    } else if (sized("text", n)) {
      f.kind = Kind::Text;
      f.size = n;
    } else if (sized("zero", n)) {
      f.kind = Kind::Zero;
      f.size = n;
    } else {
      throw PackError(
          fmt::format("{}: unknown field type \"{}\" (u8 u16 u32 i8 i16 i32 hi4 lo4 "
                      "textN zeroN)",
                      where, type));
    }
    fields.push_back(f);
  }
  return fields;
}

// Null stands for a value the row does not give, and is written as zero.
void PutField(Bytes& out, const Field& f, const json& value, const std::string& where) {
  if (f.kind == Kind::Zero) {
    out.insert(out.end(), size_t(f.size), 0);
    return;
  }
  if (f.kind == Kind::Text) {
    if (!value.is_null() && !value.is_string()) throw PackError(where + ": expected a text");
    Bytes text = value.is_null() ? Bytes(size_t(f.size), 0)
                                 : FixedText(value.get<std::string>(), size_t(f.size), where);
    Append(out, text);
    return;
  }
  int64_t v = 0;
  if (!value.is_null()) {
    if (!value.is_number_integer()) throw PackError(where + ": expected a whole number");
    v = value.get<int64_t>();
  }
  // The nibble range is the default and the other number kinds replace it: u16 gets 0..65535, i8
  // gets -128..127. Shifting in 64 bits keeps the limits of four-byte fields from overflowing.
  int64_t lo = 0, hi = 15;
  if (f.kind == Kind::Unsigned) hi = (int64_t(1) << (8 * f.size)) - 1;
  if (f.kind == Kind::Signed) {
    hi = (int64_t(1) << (8 * f.size - 1)) - 1;
    lo = -hi - 1;
  }
  if (v < lo || v > hi) throw PackError(fmt::format("{}: {} is outside {}..{}", where, v, lo, hi));
  if (f.kind == Kind::HighNibble) {
    out.push_back(uint8_t(v << 4));
  } else if (f.kind == Kind::LowNibble) {
    // High 3 then low 10 gives 0x30 | 0x0A = 0x3A.
    out.back() = uint8_t(out.back() | v);
  } else {
    // Highest byte first: 0x1234 as u16 gives 12 34, and -2 as i16 gives FF FE.
    for (int i = f.size - 1; i >= 0; --i) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
  }
}

// {"layout": [...], "rows": [...], "count": n}, inline or in a file named by a string.
Bytes Records(const json& value, const fs::path& baseDir, const std::string& where) {
  json doc = value;
  std::string at = where;
  if (value.is_string()) {
    fs::path path = baseDir / value.get<std::string>();
    doc = ReadJson(path);
    at = path.string();
  }
  if (!doc.is_object()) throw PackError(at + ": expected {\"layout\": ..., \"rows\": ...}");
  auto fields = ParseLayout(doc.value("layout", json()), at + ": layout");
  const json rows = doc.value("rows", json::array());
  if (!rows.is_array()) throw PackError(at + ": rows is a list");
  int64_t count = int64_t(rows.size());
  if (doc.contains("count")) {
    if (!doc["count"].is_number_integer() || doc["count"].get<int64_t>() < 0 ||
        doc["count"].get<int64_t>() > 100000)
      throw PackError(at + ": count 0..100000");
    // A count above the number of rows pads the table: the extra records come from empty objects,
    // so their fields are all zero.
    count = doc["count"].get<int64_t>();
    if (int64_t(rows.size()) > count)
      throw PackError(fmt::format("{}: {} rows for {} records", at, rows.size(), count));
  }
  // Zero fields are filler and take no value, so a row for "a:u8", "zero2", "b:u8" lists two
  // values, not three.
  size_t valueFields = 0;
  for (const auto& f : fields) valueFields += f.kind == Kind::Zero ? 0 : 1;
  Bytes out;
  for (int64_t r = 0; r < count; ++r) {
    json row = r < int64_t(rows.size()) ? rows[size_t(r)] : json::object();
    std::string rw = fmt::format("{}: rows[{}]", at, r);
    if (row.is_array() && row.size() != valueFields)
      throw PackError(fmt::format("{}: {} values for {} fields", rw, row.size(), valueFields));
    if (row.is_object()) {
      // A misspelt name is refused here, since it would otherwise leave its field at zero without
      // notice. "note" is accepted even when no field has that name.
      for (const auto& [key, v] : row.items()) {
        bool known = key == "note";
        for (const auto& f : fields) known |= !f.name.empty() && f.name == key;
        if (!known) throw PackError(fmt::format("{}: no field \"{}\"", rw, key));
      }
    } else if (!row.is_array()) {
      throw PackError(rw + ": a row is a list of values or an object of named fields");
    }
    size_t positional = 0;
    for (const auto& f : fields) {
      json v;
      if (f.kind != Kind::Zero) {
        if (row.is_array())
          v = row[positional++];
        else if (!f.name.empty() && row.contains(f.name))
          v = row[f.name];
      }
      PutField(out, f, v, f.name.empty() ? rw : rw + "." + f.name);
    }
  }
  return out;
}

// The initialiser runs for its side effect, registering the generator during static
// initialisation.
const bool kRegistered = [] {
  RegisterGenerator("records", Records);
  return true;
}();

}  // namespace
}  // namespace pack
