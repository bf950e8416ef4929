// Assembles the scratchpad image and the archive from a content folder's manifest.
#include "build.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <fmt/format.h>

#include "image.h"
#include "layout.h"
#include "text_fit.h"
#include "zip_writer.h"

namespace pack {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The map lives inside the function so it is built on the first call. Generators register from
// static initialisers, as kRegistered in the battle tables does, and the order of those between
// source files is not fixed; a plain global map could be used before it exists.
std::map<std::string, Generator>& Generators() {
  static std::map<std::string, Generator> generators;
  return generators;
}

// The range covers both signed and unsigned readings of a word: -1 and 4294967295 both pass and
// share the same low 32 bits. Callers that need a size must still refuse negative numbers
// themselves.
int64_t WordValue(const json& v, const std::string& where) {
  if (!v.is_number_integer()) throw PackError(where + ": expected a whole number");
  int64_t n = v.get<int64_t>();
  if (n < INT32_MIN || n > int64_t(UINT32_MAX))
    throw PackError(fmt::format("{}: {} does not fit a 32-bit word", where, n));
  return n;
}

// {"12": 5, ...} with indices below `count`.
std::map<int, int64_t> SparseWords(const json& obj, int count, const std::string& where) {
  std::map<int, int64_t> out;
  // Build passes null for a section the manifest leaves out, which means no words are set.
  if (obj.is_null()) return out;
  if (!obj.is_object()) throw PackError(where + ": expected an object of \"index\": value");
  for (const auto& [key, value] : obj.items()) {
    // -1 marks a key that is not a plain number. For "12x", stoi stops after two of three
    // characters and the length test resets the index; for "abc" or a number too large it throws
    // and the index stays -1. The range check below then refuses them all.
    int index = -1;
    try {
      size_t used = 0;
      index = std::stoi(key, &used);
      if (used != key.size()) index = -1;
    } catch (const std::exception&) {
    }
    if (index < 0 || index >= count)
      throw PackError(fmt::format("{}: \"{}\" is not a word number 0..{}", where, key, count - 1));
    out[index] = WordValue(value, fmt::format("{}.{}", where, key));
  }
  return out;
}

Bytes HexBytes(const std::string& text, const std::string& where) {
  Bytes out;
  std::string digits;
  // Whitespace is dropped before pairing, so "0a FF" and "0aFF" give the same two bytes. The cast
  // matters because isspace is undefined for negative char values.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw PackError(where + ".hex: expected pairs of hexadecimal digits");
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// A zipped place stores a data.dat block, unless the source already is a block ("stored").
Bytes Packed(const json& spec, const fs::path& baseDir, const std::string& where, bool zipped) {
  Bytes content = MakeContent(spec, baseDir, where);
  // A spec may be a bare file name, and value() throws on anything but an object, hence the
  // is_object test first. A bare file name is therefore packed whenever the place is zipped.
  bool stored = spec.is_object() && spec.value("stored", false);
  return zipped && !stored ? MakeDataDatBlock(content) : content;
}

// Refuses names that could land outside the folder an archive is unpacked into: absolute paths,
// backslashes, drive colons and parent steps. Only a whole part equal to ".." counts, so "a/../b"
// is refused and "a..b" passes.
void CheckArchiveName(const std::string& name, const std::string& where) {
  bool bad = name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
             name.find(':') != std::string::npos;
  size_t start = 0;
  while (!bad && start <= name.size()) {
    size_t end = name.find('/', start);
    std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part == "..") bad = true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (bad)
    throw PackError(fmt::format("{}: \"{}\" is not a relative path in the archive", where, name));
}

// Writes to a sibling ".tmp" file and renames it over the target, so a failed write leaves the
// earlier file as it was. The inner block closes the stream before the rename, and the checked
// flush brings out errors such as a full disk while there is still time to stop.
void WriteFileAtomically(const fs::path& path, const Bytes& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) throw PackError(fmt::format("cannot write {}", tmp.string()));
  }
  fs::rename(tmp, path);
}

// Collects the files in manifest order, then checks all names together, so a clash between a
// "tree" and a single entry is found too. Folder members are derived from the file names and
// placed ahead of the files.
std::vector<std::pair<std::string, Bytes>> JarMembers(const json& jar, const fs::path& baseDir) {
  std::vector<std::pair<std::string, Bytes>> files;
  if (jar.is_null()) return files;
  if (!jar.is_array()) throw PackError("jar: expected a list of entries");
  for (size_t i = 0; i < jar.size(); ++i) {
    const json& entry = jar[i];
    std::string where = fmt::format("jar[{}]", i);
    if (entry.is_object() && entry.contains("tree")) {
      if (!entry["tree"].is_string()) throw PackError(where + ".tree: name a folder");
      fs::path root = baseDir / entry["tree"].get<std::string>();
      if (!fs::is_directory(root))
        throw PackError(fmt::format("{}: no folder {}", where, root.string()));
      std::vector<fs::path> found;
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) found.push_back(e.path());
      // Directory iteration has no fixed order; sorting gives the same member order on every run.
      std::sort(found.begin(), found.end());
      for (const auto& p : found)
        files.emplace_back(fs::relative(p, root).generic_string(), ReadFileBytes(p));
      continue;
    }
    if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string())
      throw PackError(where + ": an entry has \"path\" and its content, or \"tree\"");
    // MakeContent accepts exactly one source key, so "path" has to be removed from a copy of the
    // entry first.
    json spec = entry;
    spec.erase("path");
    // Kept in a named variable so that it lives until the content has been made.
    const auto scope = ArchiveMessageScope(entry["path"].get<std::string>());
    files.emplace_back(entry["path"].get<std::string>(), MakeContent(spec, baseDir, where));
  }
  std::set<std::string> names, dirs;
  for (const auto& [name, bytes] : files) {
    CheckArchiveName(name, "jar");
    if (!names.insert(name).second)
      throw PackError(fmt::format("jar: \"{}\" is listed twice", name));
    // Adds each parent folder once: "a/b/c.txt" gives "a/" and "a/b/". The set is sorted and a
    // prefix sorts before longer names, so a parent comes before its children.
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
      dirs.insert(name.substr(0, slash + 1));
  }
  std::vector<std::pair<std::string, Bytes>> members;
  for (const auto& d : dirs) members.emplace_back(d, Bytes{});
  for (auto& f : files) members.push_back(std::move(f));
  return members;
}

}  // namespace

// Registering a key again replaces the earlier generator. The built-in source names are tested
// before this map is searched, so a generator registered as "hex" or "file" would not be reached.
void RegisterGenerator(const std::string& key, Generator generator) {
  Generators()[key] = std::move(generator);
}

Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError(fmt::format("cannot read {}", path.string()));
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Comments are allowed in the source. The file is read outside the try because a read failure
// already carries the path; parse errors get it added here.
json ReadJson(const fs::path& path) {
  Bytes bytes = ReadFileBytes(path);
  try {
    return json::parse(bytes.begin(), bytes.end(), nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    throw PackError(fmt::format("{}: {}", path.string(), e.what()));
  }
}

namespace {
// Declared ahead because MakeContent wraps it. Generators may call MakeContent again with a spec
// of their own, as VirusNames does with "names16", so the two can nest.
Bytes MakeContentUnchecked(const json& spec, const fs::path& baseDir, const std::string& where);
}

Bytes MakeContent(const json& spec, const fs::path& baseDir, const std::string& where) {
  try {
    return MakeContentUnchecked(spec, baseDir, where);
  } catch (const json::exception& e) {
    // A value of the wrong JSON type: name the key at fault rather than the library's words.
    throw PackError(fmt::format("{}: {}", where, e.what()));
  }
}

namespace {
Bytes MakeContentUnchecked(const json& spec, const fs::path& baseDir, const std::string& where) {
  if (spec.is_string()) return ReadFileBytes(baseDir / spec.get<std::string>());
  if (!spec.is_object()) throw PackError(where + ": expected a file name or an object");
  std::vector<std::string> keys;
  // These two keys may accompany any source: "stored" is read by Packed, and "note" has no effect
  // on the content.
  for (const auto& [key, value] : spec.items())
    if (key != "stored" && key != "note") keys.push_back(key);
  if (keys.size() != 1)
    throw PackError(where + ": give exactly one source (file, words, hex, text, zero, image, ...)");
  const std::string& key = keys[0];
  const json& value = spec[key];
  if (key == "file") return ReadFileBytes(baseDir / value.get<std::string>());
  if (key == "words") {
    if (!value.is_array()) throw PackError(where + ".words: expected a list");
    Bytes out;
    for (size_t i = 0; i < value.size(); ++i)
      AppendBE32(out, WordValue(value[i], fmt::format("{}.words[{}]", where, i)));
    return out;
  }
  if (key == "hex") return HexBytes(value.get<std::string>(), where);
  if (key == "text") {
    std::string s = value.get<std::string>();
    return Bytes(s.begin(), s.end());
  }
  if (key == "zero") {
    // WordValue lets through anything up to 4294967295, so the size gets its own limit before
    // memory is allocated.
    int64_t n = WordValue(value, where + ".zero");
    if (n < 0 || n > kMinImageSize) throw PackError(where + ".zero: size out of range");
    return Bytes(size_t(n), 0);
  }
  if (key == "image") return MakeGif(value, baseDir, where + ".image");
  auto it = Generators().find(key);
  if (it == Generators().end())
    throw PackError(fmt::format("{}: unknown source \"{}\"", where, key));
  // The key is added to the location, so messages spell out the full path, for example
  // "segments.31.encounters[2].viruses[0].column: 6 is not in 1..5".
  return it->second(value, baseDir, where + "." + key);
}
}  // namespace

// All content is generated and checked in memory before the output folder is touched, so a mistake
// in the manifest leaves earlier results alone. The order inside matters: segments settle where
// the scenario area may start, and both fill in header words that are written out afterwards.
BuildResult Build(const fs::path& sourceDir, const fs::path& outDir) {
  const fs::path manifestPath = sourceDir / "pack.json";
  const json m = ReadJson(manifestPath);
  if (!m.is_object()) throw PackError(manifestPath.string() + ": expected an object");

  const json checkWidths = m.value("check_line_widths", json(true));
  if (!checkWidths.is_boolean()) throw PackError("check_line_widths: true or false");
  // Set before the first content is made, so that one setting holds for the whole build.
  SetLineWidthCheck(checkWidths.get<bool>());

  int64_t imageSize =
      m.contains("image_size") ? WordValue(m["image_size"], "image_size") : kMinImageSize;
  if (imageSize < kMinImageSize || imageSize > (64 << 20))
    throw PackError(fmt::format("image_size: must be {}..{} bytes", kMinImageSize, 64 << 20));
  // Zero-filled, so gaps between blocks and words that the manifest leaves out read as 0.
  Bytes image(size_t(imageSize), 0);
  std::vector<int64_t> header(kHeaderWords, 0);
  header[kWordDataPresent] = 1;

  // Data segments, back to back from their fixed start.
  const json segs = m.value("segments", json::object());
  if (!segs.is_object()) throw PackError("segments: expected an object keyed by segment number");
  // The loop below only looks up the numbers it knows, so a key such as "07" or "37" would be
  // passed over silently without this check.
  for (const auto& [key, value] : segs.items()) {
    bool known = false;
    for (int k = 0; k < kSegmentCount; ++k) known |= key == std::to_string(k);
    if (!known) throw PackError(fmt::format("segments: \"{}\" is not a segment number 0..36", key));
  }
  size_t offset = kSegmentsOffset;
  // The header records sizes and no positions: a segment starts at kSegmentsOffset plus the sizes
  // of all those before it. The blocks must therefore stay in number order without gaps.
  for (int k = 0; k < kSegmentCount; ++k) {
    std::string key = std::to_string(k);
    std::string where = "segments." + key;
    Bytes block;
    if (segs.contains(key)) {
      const auto scope = SegmentMessageScope(k);
      block = Packed(segs[key], sourceDir, where, !IsRawSegment(k));
    } else if (!IsRawSegment(k)) {
      // A missing zipped segment still gets a block, made from empty content, while a missing raw
      // segment takes no bytes and has size 0.
      block = MakeDataDatBlock({});
    }
    if (offset + block.size() > size_t(kAuxOffset))
      throw PackError(
          fmt::format("{}: the segments run past the auxiliary table at {} "
                      "(segment {} ends at {})",
                      where, kAuxOffset, k, offset + block.size()));
    std::copy(block.begin(), block.end(), image.begin() + offset);
    header[k] = int64_t(block.size());
    offset += block.size();
  }

  // Scenario area.
  const json sc = m.value("scenario", json::object());
  if (!sc.is_object()) throw PackError("scenario: expected an object");
  // Rounds up to a multiple of four: 1001 becomes 1004, and 1000 stays.
  int64_t base = (offset + 3) / 4 * 4;
  if (sc.contains("base")) {
    base = WordValue(sc["base"], "scenario.base");
    if (base < int64_t(offset))
      throw PackError(fmt::format(
          "scenario.base: {} lies inside the data segments (they end at {})", base, offset));
  }
  // Tests only where the ranking starts; its length is checked further down, once its bytes exist.
  if (base + kRankingOffset > kAuxOffset)
    throw PackError(
        fmt::format("scenario: the area at {} does not fit below the auxiliary table at "
                    "{}; the segments take too much room",
                    base, kAuxOffset));
  header[kWordScenarioBase] = base;
  // Gathers every name the builder understands, so that a misspelled block is refused at the end
  // instead of being ignored.
  std::set<std::string> used = {"base", "scenario_messages", "ranking"};
  // Does no bounds check of its own; each caller compares the size with the room first.
  auto place = [&](int64_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + at);
  };
  for (const auto& region : kAreaRegions) {
    used.insert(region.name);
    if (!sc.contains(region.name)) continue;
    std::string where = std::string("scenario.") + region.name;
    // The current request's messages are read as source 1.
    std::unique_ptr<MessageSourceScope> scope;
    if (region.sizeWord == kWordRequestMessages) scope = std::make_unique<MessageSourceScope>(1);
    Bytes bytes = Packed(sc[region.name], sourceDir, where, region.zipped);
    if (bytes.size() > size_t(region.room))
      throw PackError(
          fmt::format("{}: {} bytes, but the region holds {}", where, bytes.size(), region.room));
    place(base + region.offset, bytes);
    // A negative sizeWord means the region has no size word in the header.
    if (region.sizeWord >= 0) header[region.sizeWord] = int64_t(bytes.size());
  }
  if (sc.contains("scenario_messages")) {
    const json& list = sc["scenario_messages"];
    if (!list.is_array() || list.size() > 5)
      throw PackError("scenario.scenario_messages: a list of at most five blocks");
    // The blocks sit back to back and their sizes go into consecutive header words, so a block's
    // start follows from the sizes before it, as with the segments.
    int64_t at = kScenarioMessagesOffset;
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = fmt::format("scenario.scenario_messages[{}]", i);
      const MessageSourceScope scope(0, ScenarioBlockNumbering(i));
      Bytes bytes = Packed(list[i], sourceDir, where, true);
      if (at + int64_t(bytes.size()) > kScenarioMessagesOffset + kScenarioMessagesRoom)
        throw PackError(fmt::format("{}: the message blocks exceed their {} bytes", where,
                                    kScenarioMessagesRoom));
      place(base + at, bytes);
      header[kWordScenarioMessages + int(i)] = int64_t(bytes.size());
      at += int64_t(bytes.size());
    }
  }
  if (sc.contains("ranking")) {
    Bytes bytes = MakeContent(sc["ranking"], sourceDir, "scenario.ranking");
    if (base + kRankingOffset + int64_t(bytes.size()) > kAuxOffset)
      throw PackError("scenario.ranking: runs into the auxiliary table");
    place(base + kRankingOffset, bytes);
  }
  for (const auto& [key, value] : sc.items())
    if (!used.count(key)) throw PackError(fmt::format("scenario: unknown block \"{}\"", key));

  // Header words given by the content; the sizes and the base above are the builder's.
  for (const auto& [index, value] :
       SparseWords(m.value("header", json()), kHeaderWords, "header")) {
    // Words 0..36 are the segment sizes; changing one would shift the start of every later segment
    // for a reader that adds them up.
    if (index <= 36 || (index >= 40 && index <= 48))
      throw PackError(fmt::format("header.{}: this word is computed from the content", index));
    header[index] = value;
  }
  for (int i = 0; i < kHeaderWords; ++i) PutBE32(image, size_t(i) * 4, header[i]);
  for (const auto& [index, value] : SparseWords(m.value("save", json()), kSaveWords, "save"))
    PutBE32(image, kSaveOffset + size_t(index) * 4, value);
  for (const auto& [index, value] : SparseWords(m.value("aux", json()), kAuxWords, "aux"))
    PutBE32(image, kAuxOffset + size_t(index) * 4, value);

  auto members = JarMembers(m.value("jar", json()), sourceDir);

  fs::create_directories(outDir);
  Bytes sp;
  sp.reserve(kFileHeaderSize + image.size());
  // The file header is 0xFF except for its first four bytes, the image length with the lowest byte
  // first, unlike the big-endian words inside the image: 0x00012345 becomes 45 23 01 00.
  sp.assign(kFileHeaderSize, 0xFF);
  uint32_t length = uint32_t(image.size());
  for (int i = 0; i < 4; ++i) sp[i] = uint8_t(length >> (8 * i));
  Append(sp, image);
  fs::path jarTmp = outDir / "Vyr.jar.tmp";
  WriteZipFile(jarTmp, members);
  fs::rename(jarTmp, outDir / "Vyr.jar");
  WriteFileAtomically(outDir / "Vyr.sp", sp);
  // The member count includes the derived folder entries, and the image size leaves out the file
  // header.
  return BuildResult{members.size(), image.size()};
}

}  // namespace pack
