// Event script banks from a small assembly text: one command per line, assembled into the
// 32-bit command words (kind in bits 0..1, A 2..7, B 8..15, C 16..25, D 26..30).
#include <fmt/format.h>

#include <map>
#include <sstream>

#include "build.h"

namespace pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kMaxScripts = 256;       // the game caches 256 lengths per bank
constexpr int kMaxScriptWords = 1024;  // the game's script buffer

struct Fields {
  int64_t kind = 0, a = 0, b = 0, c = 0, d = 0;
};

int64_t Number(const std::string& text, const std::string& where) {
  try {
    size_t used = 0;
    int64_t v = std::stoll(text, &used, 0);
    if (used == text.size()) return v;
  } catch (const std::exception&) {
  }
  throw PackError(fmt::format("{}: \"{}\" is not a number", where, text));
}

uint32_t Word(const Fields& f, const std::string& where) {
  auto check = [&](const char* name, int64_t v, int64_t max) {
    if (v < 0 || v > max)
      throw PackError(fmt::format("{}: {} = {} is outside 0..{}", where, name, v, max));
  };
  check("A", f.a, 63);
  check("B", f.b, 255);
  check("C", f.c, 1023);
  check("D", f.d, 31);
  return uint32_t(f.kind | f.a << 2 | f.b << 8 | f.c << 16 | f.d << 26);
}

// One line's words. Positional numbers fill the mnemonic's slots in order; NAME=VALUE sets a
// field by name.
uint32_t Assemble(const std::vector<std::string>& tokens, const std::string& where) {
  const std::string& op = tokens[0];
  if (op == "word") {
    if (tokens.size() != 2) throw PackError(where + ": word takes one number");
    int64_t v = Number(tokens[1], where);
    if (v < 0 || v > int64_t(UINT32_MAX)) throw PackError(where + ": word is 0..4294967295");
    return uint32_t(v);
  }
  // Mnemonic: kind, preset fields, the order of positional slots.
  struct Op {
    int kind;
    Fields preset;
    std::string slots;
  };
  static const std::map<std::string, Op> ops = {
      {"msg", {0, {}, "c"}},            // msg NUMBER src=SOURCE portrait=SPEAKER
      {"show", {1, {}, "abcd"}},        // display and sound, A selects
      {"data", {2, {}, "abcd"}},        // data operation A
      {"scene", {3, {}, "abcd"}},       // scene request, ends the script
      {"wait", {1, {1, 10}, "b"}},      // pause B frames
      {"music", {1, {1, 11, 1}, "c"}},  // play music track C (0..10)
      {"silence", {1, {1, 11, 0}, ""}},
      {"choice", {2, {2, 5}, "c"}},  // open a choice; first option starts script C
      {"call", {2, {2, 11}, "c"}},   // start script C of this bank
      {"end", {3, {3, 0}, "b"}},     // end with scene request B
  };
  auto it = ops.find(op);
  if (it == ops.end()) throw PackError(fmt::format("{}: unknown command \"{}\"", where, op));
  Fields f = it->second.preset;
  f.kind = it->second.kind;
  size_t slot = 0;
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    size_t eq = t.find('=');
    int64_t* target = nullptr;
    std::string value = t;
    if (eq != std::string::npos) {
      std::string name = t.substr(0, eq);
      value = t.substr(eq + 1);
      if (name == "a" || (op == "msg" && name == "portrait"))
        target = &f.a;
      else if (name == "b" || (op == "msg" && name == "src"))
        target = &f.b;
      else if (name == "c")
        target = &f.c;
      else if (name == "d")
        target = &f.d;
      else
        throw PackError(fmt::format("{}: {} has no field \"{}\"", where, op, name));
    } else {
      if (slot >= it->second.slots.size())
        throw PackError(fmt::format("{}: too many values for {}", where, op));
      char s = it->second.slots[slot++];
      target = s == 'a' ? &f.a : s == 'b' ? &f.b : s == 'c' ? &f.c : &f.d;
    }
    *target = Number(value, where);
  }
  return Word(f, where);
}

// Adds the scripts of one bank file; a number already written (here or in an earlier file of
// the same bank) is refused.
void ReadScriptFile(const fs::path& path, std::map<int, std::vector<uint32_t>>& scripts) {
  Bytes source = ReadFileBytes(path);
  std::istringstream in(std::string(source.begin(), source.end()));
  int current = 0;
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    std::string at = fmt::format("{}:{}", path.string(), lineNo);
    size_t comment = line.find_first_of("#;");
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string t; words >> t;) tokens.push_back(t);
    if (tokens.empty()) continue;
    if (tokens[0] == "script") {
      if (tokens.size() != 2) throw PackError(at + ": script NUMBER");
      int64_t n = Number(tokens[1], at);
      if (n < 1 || n > kMaxScripts)
        throw PackError(fmt::format("{}: script numbers are 1..{}", at, kMaxScripts));
      if (scripts.count(int(n))) throw PackError(fmt::format("{}: script {} again", at, n));
      current = int(n);
      scripts[current];
      continue;
    }
    if (current == 0) throw PackError(at + ": a command before the first \"script N\" line");
    auto& words32 = scripts[current];
    words32.push_back(Assemble(tokens, at));
    if (words32.size() > size_t(kMaxScriptWords))
      throw PackError(
          fmt::format("{}: script {} is longer than {} words", at, current, kMaxScriptWords));
  }
}

// One file, or a list of files whose scripts make one bank (the story's scripts and the field's
// scripts kept apart).
Bytes ScriptBank(const json& value, const fs::path& baseDir, const std::string& where) {
  std::vector<std::string> files;
  if (value.is_string()) {
    files.push_back(value.get<std::string>());
  } else if (value.is_array() && !value.empty()) {
    for (const json& f : value) {
      if (!f.is_string()) throw PackError(where + ": a list of script file names");
      files.push_back(f.get<std::string>());
    }
  } else {
    throw PackError(where + ": name the script file, or list the files of the bank");
  }
  std::map<int, std::vector<uint32_t>> scripts;
  for (const auto& file : files) ReadScriptFile(baseDir / file, scripts);
  // Scripts 1..highest; numbers not written are empty scripts.
  int count = scripts.empty() ? 0 : scripts.rbegin()->first;
  Bytes out;
  AppendBE32(out, count);
  for (int n = 1; n <= count; ++n) AppendBE32(out, int64_t(scripts[n].size()));
  for (int n = 1; n <= count; ++n)
    for (uint32_t w : scripts[n]) AppendBE32(out, w);
  return out;
}

const bool kRegistered = [] {
  RegisterGenerator("scripts", ScriptBank);
  return true;
}();

}  // namespace
}  // namespace pack
