// Checks the files that the content builder writes, byte by byte and with other readers (Python's
// zipfile for the ZIP blocks and the archive, SDL_image for the pictures), never with the game's.
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "packed_content.h"
#include "test_support.h"
#include "runtime/byte_order.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vyr::test::ReadFile;
using vyr::test::TempDir;
using vyr::test::WriteFile;

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun Shell(const std::string& command) {
  ToolRun r;
  r.status = vyr::test::RunCommand(command, r.output);
  return r;
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

ToolRun Pack(const std::string& args) {
  return Shell(std::string("'") + VYR_TOOLS_DIR "/vyr-pack/vyr-pack' " + args);
}

uint32_t BE(const std::string& b, size_t at) {
  return vyr::ReadBE32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// Where each segment of a scratchpad image starts: entry k for segment k (0..36), entry 37 where
// the last one ends. The segments lie back to back from 3544, their sizes in header words 0..36.
std::vector<size_t> SegmentStarts(const std::string& image) {
  std::vector<size_t> at(38, 3544);
  for (size_t k = 0; k < 37; ++k) at[k + 1] = at[k] + BE(image, k * 4);
  return at;
}

// A build that must fail: status 1, with every one of `named` in the message.
void ExpectRefused(const ToolRun& r, const std::vector<std::string>& named) {
  EXPECT_EQ(r.status, 1) << r.output;
  for (const auto& part : named) EXPECT_NE(r.output.find(part), std::string::npos) << r.output;
}

// Lists a ZIP archive with Python's zipfile: every member's name and its bytes in hex, after
// zipfile's own check of every member's checksum.
json PythonZip(const fs::path& zipPath) {
  const char* script =
      "import sys, zipfile, json\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "bad = z.testzip()\n"
      "print(json.dumps({'bad': bad, 'members': [[i.filename, z.read(i).hex()] for i in "
      "z.infolist()]}))\n";
  fs::path scriptPath = zipPath.parent_path() / "list_zip.py";
  WriteFile(scriptPath, script);
  ToolRun r = Shell("python3 " + Quote(scriptPath) + " " + Quote(zipPath));
  EXPECT_EQ(r.status, 0) << r.output;
  try {
    return json::parse(r.output);
  } catch (const json::exception&) {
    ADD_FAILURE() << "zipfile said: " << r.output;
    return json::object();
  }
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// The one member of a data.dat block stored at [at, at + size) of `image`, via Python.
std::string DataDat(const std::string& image, size_t at, size_t size, const fs::path& dir) {
  fs::path block = dir / "block.zip";
  WriteFile(block, image.substr(at, size));
  json z = PythonZip(block);
  if (!z.contains("members") || z["members"].size() != 1 || !z["bad"].is_null() ||
      z["members"][0][0] != "data.dat") {
    ADD_FAILURE() << "not a one-member data.dat block: " << z.dump();
    return "";
  }
  return z["members"][0][1].get<std::string>();
}

const json kFixture = json::parse(R"({
  "header": {"39": 2, "50": -1, "58": 1, "74": 123456},
  "save": {"0": 7, "436": 9},
  "aux": {"100": 1, "254": -2},
  "segments": {
    "1": {"hex": "01 02 03"},
    "5": {"words": [1, -1, 256]},
    "8": "raw8.bin",
    "9": {"file": "ready.zip", "stored": true},
    "36": {"text": "hello"}
  },
  "scenario": {
    "places": {"hex": "aabb"},
    "request_scripts": {"words": [5, 6]},
    "scenario_messages": [{"text": "m0"}, {"text": "second"}],
    "request_board": {"text": "board"},
    "ranking": {"hex": "0102"}
  },
  "jar": [
    {"path": "icon48.gif", "image": {"width": 48, "height": 48,
      "shapes": [{"fill": [0, 0, 24, 48], "color": "#ff0000"}]}},
    {"path": "0.gif", "image": "pic.json"},
    {"tree": "tree"}
  ]
})");

// Writes the fixture source folder; `edit` may change the manifest first.
fs::path WriteSource(const fs::path& dir, json manifest = kFixture) {
  fs::path src = dir / "src";
  fs::create_directories(src / "tree/data/new");
  WriteFile(src / "pack.json", manifest.dump(2));
  WriteFile(src / "raw8.bin", std::string("\x00\x10\x20\xff", 4));
  WriteFile(src / "pic.json", R"({"width": 3, "height": 2, "background": "#00ff00"})");
  WriteFile(src / "tree/data/new/x.dat", "xyz");
  WriteFile(src / "tree/data/empty.dat", "");
  // A block made by another ZIP writer, stored as it is (made once per run).
  static const std::string ready = [] {
    fs::path made = fs::path(VYR_TEST_TMP) / "ready.zip";
    ToolRun r = Shell("python3 -c \"import zipfile; z=zipfile.ZipFile('" + made.string() +
                      "','w'); z.writestr('data.dat', b'made elsewhere'); z.close()\"");
    EXPECT_EQ(r.status, 0) << r.output;
    return ReadFile(made);
  }();
  WriteFile(src / "ready.zip", ready);
  return src;
}

// Builds the fixture changed by `patch` into `dir`/out, with `overrides` (when given) written
// beside it as overrides.json.
ToolRun BuildPatched(const fs::path& dir, const json& patch, const json& overrides = nullptr) {
  json manifest = kFixture;
  manifest.merge_patch(patch);
  const fs::path src = WriteSource(dir, manifest);
  if (!overrides.is_null()) WriteFile(src / "overrides.json", overrides.dump());
  return Pack("build " + Quote(src) + " --out " + Quote(dir / "out"));
}

TEST(VyrPack, BuildWritesTheContainerSegmentsAndScenarioArea) {
  fs::path dir = TempDir();
  fs::path src = WriteSource(dir);
  ToolRun r = Pack("build " + Quote(src) + " --out " + Quote(dir / "out"));
  ASSERT_EQ(r.status, 0) << r.output;
  std::string sp = ReadFile(dir / "out/Vyr.sp");

  // Container: little-endian length, 60 bytes of 0xFF, the image of the minimum layout size.
  const size_t imageSize = 409600 + 1020;
  ASSERT_EQ(sp.size(), 64 + imageSize);
  EXPECT_EQ(uint8_t(sp[0]) | uint8_t(sp[1]) << 8 | uint8_t(sp[2]) << 16 | uint8_t(sp[3]) << 24,
            int(imageSize));
  EXPECT_EQ(sp.substr(4, 60), std::string(60, '\xff'));
  std::string image = sp.substr(64);

  // Header words given by the content, the rest zero.
  EXPECT_EQ(BE(image, 39 * 4), 2u);
  EXPECT_EQ(int32_t(BE(image, 50 * 4)), -1);
  EXPECT_EQ(BE(image, 58 * 4), 1u);
  EXPECT_EQ(BE(image, 74 * 4), 123456u);
  EXPECT_EQ(BE(image, 49 * 4), 1u) << "data present by default";
  EXPECT_EQ(BE(image, 37 * 4), 0u);

  // Segments back to back from 3544, sizes in words 0..36; raw ones verbatim, the others
  // data.dat blocks (an absent zipped segment still gets a valid, empty block).
  const std::vector<int> raw = {1, 3, 8, 12, 13, 16, 18, 20, 26, 28, 32, 34, 35};
  const std::vector<size_t> at = SegmentStarts(image);
  EXPECT_EQ(image.substr(at[1], 3), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(BE(image, 1 * 4), 3u);
  EXPECT_EQ(image.substr(at[8], 4), std::string("\x00\x10\x20\xff", 4));
  EXPECT_EQ(BE(image, 3 * 4), 0u) << "absent raw segment is empty";
  EXPECT_EQ(DataDat(image, at[5], at[6] - at[5], dir), "00000001ffffffff00000100");
  EXPECT_EQ(DataDat(image, at[9], at[10] - at[9], dir), Hex("made elsewhere"));
  EXPECT_EQ(DataDat(image, at[36], at[37] - at[36], dir), Hex("hello"));
  for (int k : {0, 2, 4, 7, 33}) {
    EXPECT_EQ(DataDat(image, at[k], at[k + 1] - at[k], dir), "") << k;
  }
  for (int k : raw) {
    if (k == 1 || k == 8) continue;
    EXPECT_EQ(BE(image, size_t(k) * 4), 0u) << k;
  }

  // Scenario area right after the segments (word-aligned), blocks at their offsets.
  const size_t base = BE(image, 48 * 4);
  EXPECT_GE(base, at[37]);
  EXPECT_LT(base, at[37] + 4);
  EXPECT_EQ(base % 4, 0u);
  EXPECT_EQ(image.substr(base, 3), std::string("\xaa\xbb\x00", 3));
  EXPECT_EQ(DataDat(image, base + 4424, BE(image, 40 * 4), dir), "0000000500000006");
  EXPECT_EQ(BE(image, 41 * 4), 0u);
  EXPECT_EQ(BE(image, 42 * 4), 0u);
  const size_t m0 = BE(image, 43 * 4), m1 = BE(image, 44 * 4);
  EXPECT_EQ(DataDat(image, base + 13640, m0, dir), Hex("m0"));
  EXPECT_EQ(DataDat(image, base + 13640 + m0, m1, dir), Hex("second"));
  EXPECT_EQ(BE(image, 45 * 4), 0u);
  EXPECT_EQ(image.substr(base + 34120, 5), "board");
  EXPECT_EQ(image.substr(base + 37120, 2), "\x01\x02");

  // Save record and auxiliary table.
  EXPECT_EQ(BE(image, 300), 7u);
  EXPECT_EQ(BE(image, 300 + 436 * 4), 9u);
  EXPECT_EQ(BE(image, 409600 + 100 * 4), 1u);
  EXPECT_EQ(int32_t(BE(image, 409600 + 254 * 4)), -2);

  // The same sources give the same bytes.
  ASSERT_EQ(Pack("build " + Quote(src) + " --out " + Quote(dir / "again")).status, 0);
  EXPECT_TRUE(ReadFile(dir / "again/Vyr.sp") == sp);
  EXPECT_TRUE(ReadFile(dir / "again/Vyr.jar") == ReadFile(dir / "out/Vyr.jar"));
}

TEST(VyrPack, ArchiveHoldsTheTreeWithoutPrefixAndReadablePictures) {
  fs::path dir = TempDir();
  fs::path src = WriteSource(dir);
  ASSERT_EQ(Pack("build " + Quote(src) + " --out " + Quote(dir / "out")).status, 0);
  json z = PythonZip(dir / "out/Vyr.jar");
  ASSERT_TRUE(z["bad"].is_null());
  std::map<std::string, std::string> members;
  for (const auto& m : z["members"]) members[m[0]] = m[1];
  std::set<std::string> names;
  for (const auto& [name, bytes] : members) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"data/", "data/new/", "data/empty.dat", "data/new/x.dat",
                                          "icon48.gif", "0.gif"}));
  EXPECT_EQ(members["data/new/x.dat"], Hex("xyz"));
  EXPECT_EQ(members["data/empty.dat"], "");

  // Pictures decode with SDL_image: a 48x48 icon, red on the left, transparent on the right.
  ASSERT_EQ(Shell("cd " + Quote(dir) + " && mkdir -p x && cd x && unzip -q ../out/Vyr.jar").status,
            0);
  SDL_Surface* icon = IMG_Load((dir / "x/icon48.gif").c_str());
  ASSERT_NE(icon, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 48);
  EXPECT_EQ(rgba->h, 48);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(3, 40), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(30, 10)[3], 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(icon);
  SDL_Surface* small = IMG_Load((dir / "x/0.gif").c_str());
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->w, 3);
  EXPECT_EQ(small->h, 2);
  SDL_FreeSurface(small);
}

TEST(VyrPack, BadSourcesAreRefusedWithTheKeyAtFaultAndNothingWritten) {
  struct Case {
    const char* name;
    json patch;  // merged into the fixture manifest
    const char* message;
  };
  const std::vector<Case> cases = {
      {"computed header word", {{"header", {{"3", 5}}}}, "header.3: this word is computed"},
      {"scenario base word", {{"header", {{"48", 5}}}}, "header.48"},
      {"segment number", {{"segments", {{"37", "raw8.bin"}}}}, "\"37\" is not a segment number"},
      {"missing file", {{"segments", {{"2", {{"file", "nowhere.bin"}}}}}}, "nowhere.bin"},
      {"segments past the aux table",
       {{"segments", {{"3", {{"zero", 409000}}}}}},
       "run past the auxiliary table"},
      {"area pushed past the aux table",
       {{"segments", {{"3", {{"zero", 380000}}}}}},
       "does not fit below the auxiliary table"},
      {"block over its region",
       {{"scenario", {{"scenario_scripts", {{"zero", 6000}, {"stored", true}}}}}},
       "6000 bytes, but the region holds 5120"},
      {"raw block over its region",
       {{"scenario", {{"source_minus4", {{"zero", 277}}}}}},
       "277 bytes, but the region holds 276"},
      {"base inside the segments",
       {{"scenario", {{"base", 4000}}}},
       "lies inside the data segments"},
      {"unknown area block", {{"scenario", {{"stuff", "raw8.bin"}}}}, "unknown block \"stuff\""},
      {"escaping archive name",
       {{"jar", {{{"path", "../evil"}, {"text", "x"}}}}},
       "not a relative path"},
      {"two sources",
       {{"segments", {{"2", {{"text", "a"}, {"hex", "00"}}}}}},
       "exactly one source"},
      {"word too wide", {{"save", {{"3", 4294967296LL}}}}, "does not fit a 32-bit word"},
      {"bad colour",
       {{"jar",
         {{{"path", "a.gif"}, {"image", {{"width", 2}, {"height", 2}, {"background", "red"}}}}}}},
       "bad colour \"red\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = TempDir() / c.name;
    ExpectRefused(BuildPatched(dir, c.patch), {c.message});
    EXPECT_FALSE(fs::exists(dir / "out/Vyr.sp"));
    EXPECT_FALSE(fs::exists(dir / "out/Vyr.jar"));
  }
}

// Message lines are measured with the game's own font and layout at every display scale: a
// line wider than the message window is refused, named by its message number and source (from
// where its table goes) and by the manifest key and file, and nothing is written.
TEST(VyrPack, MessageLinesWiderThanTheMessageWindowAreRefused) {
  // 29 characters: 203 logical pixels at every scale, 20 past the window's edge.
  const std::string wide = "Shop for goods with Skorlets?";
  // 26 characters: 182 pixels, inside the window, except at scale 3 where the font's advance
  // is 22 window pixels (7 1/3 logical) and the line takes 190.
  const std::string wideAtScale3 = "Buster MAX: the buster hit";
  const json nulls20 = json(std::vector<json>(20, nullptr));
  json overrides = nulls20;
  overrides.push_back({"Sound: RIGHT and LEFT", wide});
  json system = json(std::vector<json>(194, nullptr));
  system.push_back({"fits", wideAtScale3});
  struct Case {
    const char* name;
    json patch;
    std::vector<std::string> named;  // all of these appear in the error
  };
  // Message tables as the manifest writes them; W stands for the wide line.
  const auto table = [&](const std::string& text) {
    std::string out = text;
    for (size_t at = out.find('W'); at != std::string::npos; at = out.find('W', at + wide.size()))
      out.replace(at, 1, "\"" + wide + "\"");
    return json::parse(out);
  };
  const std::vector<Case> cases = {
      {"a system message that segment 35 stands in for",
       {{"segments", {{"35", {{"load", {{"file", "overrides.json"}, {"as", "messages"}}}}}}}},
       {"message 93 of source 3", "line 2", "overrides.json", "segments.35",
        "212 pixels wide (at scale 3)"}},
      {"a system message too wide at scale 3 only",
       {{"segments", {{"11", {{"messages", system}}}}}},
       {"message 194 of source 3", "line 2", "190 pixels wide (at scale 3)"}},
      {"a chip description",
       {{"segments", {{"12", {{"messages", table(R"({"record": 60, "records": [null, [W]]})")}}}}}},
       {"message 1 of source 4", "line 1"}},
      {"an item description",
       {{"segments", {{"13", {{"messages", table(R"({"record": 60, "records": [["ok", W]]})")}}}}}},
       {"message 0 of source 5", "line 2"}},
      {"a scenario message of the second block",
       {{"scenario",
         {{"scenario_messages", table(R"([{"text": "m0"}, {"messages": [null, null, [W]]}])")}}}},
       {"message 102 of source 0", "scenario_messages[1]"}},
      {"an e-mail body",
       {{"jar", table(R"([{"path": "data/new/10mail_mes.dat", "messages": [[W]]}])")}},
       {"message 0 of source 2", "jar[0]"}},
      {"a request page",
       {{"jar", table(R"([{"path": "data/quest/quest.dat",
                           "request_list": [{"title": "T", "pages": [["ok"], ["ok", "ok", W]]}]}])")}},
       {"request 1 page 2", "line 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = TempDir() / c.name;
    ExpectRefused(BuildPatched(dir, c.patch, overrides), c.named);
    EXPECT_FALSE(fs::exists(dir / "out/Vyr.sp"));
  }

  // The same tables with lines that fit, an insertion mark measured as shown without its
  // argument, build.
  ToolRun r = BuildPatched(TempDir() / "fits", json::parse(R"({"segments": {
      "11": {"messages": [["Got {arg} and more!", "25 characters fit: 123456"]]},
      "12": {"messages": {"record": 60, "records": [["A", "B"]]}}}})"));
  EXPECT_EQ(r.status, 0) << r.output;

  // Data that holds full-width lines on purpose says so, and builds.
  json unchecked = cases[0].patch;
  unchecked["check_line_widths"] = false;
  r = BuildPatched(TempDir() / "unchecked", unchecked, overrides);
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(VyrPack, InspectSummarisesAndFindsDamage) {
  fs::path dir = TempDir();
  fs::path src = WriteSource(dir);
  ASSERT_EQ(Pack("build " + Quote(src) + " --out " + Quote(dir / "out")).status, 0);
  ToolRun good = Pack("inspect " + Quote(dir / "out/Vyr.sp"));
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_NE(good.output.find("length field: 410620 (matches the file)"), std::string::npos);
  EXPECT_NE(good.output.find("   5  at   3895"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("zip  data.dat 12 bytes"), std::string::npos);
  EXPECT_NE(good.output.find("request_scripts"), std::string::npos);
  EXPECT_NE(good.output.find("auxiliary table non-zero words: 100:1 254:-2"), std::string::npos);
  EXPECT_NE(good.output.find("no problems found"), std::string::npos);

  // A wrong length field and a damaged zipped segment are both reported.
  std::string sp = ReadFile(dir / "out/Vyr.sp");
  sp[0] ^= 1;
  const size_t seg5 = 64 + SegmentStarts(sp.substr(64))[5];
  sp[seg5 + 8] ^= 0x55;  // inside the first local header: no longer a valid block
  for (size_t i = 30; i < 60 && seg5 + i < sp.size(); ++i) sp[seg5 + i] ^= 0x5a;
  WriteFile(dir / "bad.sp", sp);
  ToolRun bad = Pack("inspect " + Quote(dir / "bad.sp"));
  EXPECT_EQ(bad.status, 1) << bad.output;
  EXPECT_NE(bad.output.find("DOES NOT match"), std::string::npos);
  EXPECT_NE(bad.output.find("  segment 5: "), std::string::npos) << bad.output;

  // Cut short anywhere, the file is summarised without reading past its end (the sanitizer
  // build of the tool would stop with another status).
  for (size_t size : {64, 301, 5000, 40000}) {
    WriteFile(dir / "short.sp", sp.substr(0, size));
    ToolRun shortFile = Pack("inspect " + Quote(dir / "short.sp"));
    EXPECT_EQ(shortFile.status, 1) << size;
    EXPECT_NE(shortFile.output.find("shorter than the 410620"), std::string::npos)
        << shortFile.output;
  }
}

TEST(VyrPack, DemoContentBuildsClean) {
  fs::path dir = TempDir();
  ToolRun r = Pack("build " + Quote(fs::path(VYR_SOURCE_DIR) / "content/demo") + " --out " +
                   Quote(dir) + " --quiet");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  ToolRun inspect = Pack("inspect " + Quote(dir / "Vyr.sp"));
  EXPECT_EQ(inspect.status, 0) << inspect.output;
  json z = PythonZip(dir / "Vyr.jar");
  std::set<std::string> names;
  for (const auto& m : z["members"]) names.insert(m[0]);
  for (const char* needed : {"icon48.gif", "0.gif", "data/new/img/0.gif"})
    EXPECT_TRUE(names.count(needed)) << needed;
}

}  // namespace

namespace {

// Decodes a GIF held in memory with SDL_image, as RGBA rows.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> rgba;  // 0xRRGGBBAA
  uint32_t At(int x, int y) const { return rgba[size_t(y * w + x)]; }
};

Picture DecodeGif(const std::string& bytes) {
  Picture pic;
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  if (!s) {
    ADD_FAILURE() << IMG_GetError();
    return pic;
  }
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  pic.w = c->w;
  pic.h = c->h;
  for (int y = 0; y < c->h; ++y)
    for (int x = 0; x < c->w; ++x)
      pic.rgba.push_back(
          static_cast<const uint32_t*>(c->pixels)[size_t(y) * (c->pitch / 4) + size_t(x)]);
  SDL_FreeSurface(c);
  SDL_FreeSurface(s);
  return pic;
}

struct Built {
  std::string image;  // the scratchpad image
  std::vector<size_t> at;
  std::string Segment(int k) const {
    return image.substr(at[size_t(k)], at[size_t(k) + 1] - at[size_t(k)]);
  }
};

Built BuildSheets(const fs::path& dir, const json& sheets, const json& palettes, ToolRun* run) {
  fs::path src = dir / "src";
  fs::create_directories(src);
  // A PNG made by another writer, with one transparent pixel, as a sheet picture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_RGBA32);
  uint8_t* p = static_cast<uint8_t*>(s->pixels);
  for (int i = 0; i < 12; ++i) {
    p[i * 4] = uint8_t(i * 20);
    p[i * 4 + 1] = 100;
    p[i * 4 + 2] = 200;
    p[i * 4 + 3] = i == 5 ? 0 : 255;
  }
  EXPECT_EQ(IMG_SavePNG(s, (src / "small.png").c_str()), 0);
  SDL_FreeSurface(s);
  WriteFile(src / "sheets.json", sheets.dump());
  WriteFile(src / "palettes.json", palettes.dump());
  json m = {{"segments",
             {{"0", {{"sheet_tables", "sheets.json"}}},
              {"1", {{"sheet_images", {{"sheets", "sheets.json"}, {"pack", "A"}}}}},
              {"2", {{"sheet_images", {{"sheets", "sheets.json"}, {"pack", "B"}}}}},
              {"4", {{"palettes", "palettes.json"}}}}}};
  WriteFile(src / "pack.json", m.dump());
  *run = Pack("build " + Quote(src) + " --out " + Quote(dir / "out"));
  Built b;
  if (run->status != 0) return b;
  b.image = ReadFile(dir / "out/Vyr.sp").substr(64);
  b.at = SegmentStarts(b.image);
  return b;
}

std::string Unzipped(const std::string& block, const fs::path& dir) {
  std::string hex = DataDat(block, 0, block.size(), dir);
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Splits an image pack into its pictures by its length table.
std::vector<std::string> PackImages(const std::string& pack, int words) {
  std::vector<std::string> out;
  size_t at = size_t(words) * 4;
  for (int i = 0; i < words; ++i) {
    size_t len = BE(pack, size_t(i) * 4);
    out.push_back(pack.substr(at, len));
    at += len;
  }
  EXPECT_EQ(at, pack.size()) << "the length table accounts for every byte";
  return out;
}

const json kSheets = json::parse(R"({"sheets": {
  "0": {"image": {"width": 8, "height": 4, "background": "#ff0000",
                  "shapes": [{"fill": [4, 0, 4, 4], "color": "transparent"}]},
        "frames": [[0, 0, 4, 4, 1, -2], {"at": 3, "grid": [0, 0, 2, 2], "count": 3, "columns": 2}],
        "animations": [[0, [4, 5, -6]], []]},
  "41": {"image": "small.png"},
  "44": {"image": "small.png", "frames": [{"at": 2, "frame": [1, 1, 3, 2]}]},
  "56": {"image": "small.png"}
}})");

TEST(VyrPack, SheetPacksAndTablesFollowTheirLayouts) {
  fs::path dir = TempDir();
  ToolRun run;
  Built b = BuildSheets(
      dir, kSheets, json::parse(R"({"sets": {"5": ["#010203", "#fffefd"], "97": ["#0a0b0c"]}})"),
      &run);
  ASSERT_EQ(run.status, 0) << run.output;

  // Pack A, raw: 42 pictures; the empty slots still hold a decodable 1x1 picture.
  auto a = PackImages(b.Segment(1), 42);
  Picture s0 = DecodeGif(a[0]);
  ASSERT_EQ(s0.w, 8);
  EXPECT_EQ(s0.At(1, 1), 0xFF0000FFu);
  EXPECT_EQ(s0.At(5, 1) & 0xFF, 0u) << "transparent colour becomes alpha 0";
  Picture empty = DecodeGif(a[7]);
  EXPECT_EQ(empty.w, 1);
  Picture png = DecodeGif(a[41]);
  ASSERT_EQ(png.w, 4);
  ASSERT_EQ(png.h, 3);
  EXPECT_EQ(png.At(3, 2), (uint32_t(220) << 24) | (100u << 16) | (200u << 8) | 0xFF);
  EXPECT_EQ(png.At(1, 1) & 0xFF, 0u);

  // Pack B, zipped: 16 words of which the last is 0; sheet 44 is its third picture, 56 its last.
  std::string packB = Unzipped(b.Segment(2), dir);
  EXPECT_EQ(BE(packB, 15 * 4), 0u);
  auto bImages = PackImages(packB, 16);
  EXPECT_EQ(DecodeGif(bImages[2]).w, 4);
  EXPECT_EQ(DecodeGif(bImages[14]).w, 4);
  EXPECT_EQ(DecodeGif(bImages[3]).w, 1);

  // Sheet tables, zipped: 56 skipped words, then per sheet its frames, and for 0..41 its
  // animations. Walk it as the format says and check it ends exactly at the end.
  std::string t = Unzipped(b.Segment(0), dir);
  size_t pos = 56 * 4;
  auto word = [&]() {
    int32_t v = int32_t(BE(t, pos));
    pos += 4;
    return v;
  };
  std::vector<std::vector<int32_t>> frames0, frames44;
  std::vector<std::vector<int32_t>> anims0;
  for (int s = 0; s < 56; ++s) {
    int32_t n = word();
    ASSERT_GE(n, 0);
    for (int f = 0; f < n; ++f) {
      std::vector<int32_t> rec;
      for (int i = 0; i < 6; ++i) rec.push_back(word());
      if (s == 0) frames0.push_back(rec);
      if (s == 44) frames44.push_back(rec);
    }
    if (s < 42) {
      int32_t m = word();
      for (int a2 = 0; a2 < m; ++a2) {
        int32_t k = word();
        std::vector<int32_t> steps;
        for (int i = 0; i < 3 * k; ++i) steps.push_back(word());
        if (s == 0) anims0.push_back(steps);
      }
    }
  }
  EXPECT_EQ(pos, t.size());
  EXPECT_EQ(t.substr(0, 56 * 4), std::string(56 * 4, '\0'));
  ASSERT_EQ(frames0.size(), 6u);
  EXPECT_EQ(frames0[0], (std::vector<int32_t>{0, 0, 4, 4, 1, -2}));
  EXPECT_EQ(frames0[1], (std::vector<int32_t>{0, 0, 0, 0, 0, 0})) << "gap before \"at\"";
  EXPECT_EQ(frames0[4], (std::vector<int32_t>{2, 0, 2, 2, 0, 0}));
  EXPECT_EQ(frames0[5], (std::vector<int32_t>{0, 2, 2, 2, 0, 0}));
  EXPECT_EQ(anims0, (std::vector<std::vector<int32_t>>{{0, 0, 0, 4, 5, -6}, {}}));
  ASSERT_EQ(frames44.size(), 3u);
  EXPECT_EQ(frames44[2], (std::vector<int32_t>{1, 1, 3, 2, 0, 0}));

  // Palette sets, zipped: 98 byte lengths, then the RGB triples back to back.
  std::string pal = Unzipped(b.Segment(4), dir);
  ASSERT_EQ(pal.size(), 392u + 6 + 3);
  EXPECT_EQ(BE(pal, 5 * 4), 6u);
  EXPECT_EQ(BE(pal, 97 * 4), 3u);
  EXPECT_EQ(pal.substr(392), std::string("\x01\x02\x03\xff\xfe\xfd\x0a\x0b\x0c", 9));
}

TEST(VyrPack, BadSheetsAreRefused) {
  struct Case {
    const char* name;
    json sheets;
    json palettes;
    const char* message;
  };
  const json noSets = json::parse(R"({"sets": {}})");
  const std::vector<Case> cases = {
      {"frame outside the picture",
       json::parse(R"({"sheets": {"3": {"image": "small.png", "frames": [[2, 0, 3, 1]]}}})"),
       noSets, "lies outside the 4x3 picture"},
      {"animations past sheet 41",
       json::parse(R"({"sheets": {"42": {"image": "small.png", "frames": [[0, 0, 1, 1]],
                       "animations": [[0]]}}})"),
       noSets, "only sheets 0..41 have animations"},
      {"frame number going back", json::parse(R"({"sheets": {"1": {"image": "small.png",
                       "frames": [[0, 0, 1, 1], [0, 0, 1, 1], {"at": 1, "frame": [0, 0, 1, 1]}]}}})"),
       noSets, "before the next free frame 2"},
      {"animation of a missing frame",
       json::parse(R"({"sheets": {"1": {"image": "small.png", "frames": [[0, 0, 1, 1]],
                       "animations": [[0, 1]]}}})"),
       noSets, "frame 1 is not a frame of the sheet"},
      {"sheet 57", json::parse(R"({"sheets": {"57": {"image": "small.png"}}})"), noSets,
       "sheet numbers are 0..56"},
      {"frames for sheet 56",
       json::parse(R"({"sheets": {"56": {"image": "small.png", "frames": [[0, 0, 1, 1]]}}})"),
       noSets, "sheet 56 has no frame table"},
      {"palette set 98", json::parse(R"({"sheets": {}})"),
       json::parse(R"({"sets": {"98": ["#000000"]}})"), "set numbers are 0..97"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run;
    BuildSheets(TempDir() / c.name, c.sheets, c.palettes, &run);
    ExpectRefused(run, {c.message});
  }
}

}  // namespace

namespace {

// Builds a manifest whose only segment, `segment`, is made by `generator` from the file `name`
// holding `text`; on success `bytes` receives the segment as the image stores it.
ToolRun BuildSegment(const fs::path& dir, int segment, const char* generator, const char* name,
                     const std::string& text, std::string* bytes) {
  fs::path src = dir / "src";
  fs::create_directories(src);
  WriteFile(src / name, text);
  WriteFile(src / "pack.json",
            json{{"segments", {{std::to_string(segment), {{generator, name}}}}}}.dump());
  ToolRun run = Pack("build " + Quote(src) + " --out " + Quote(dir / "out"));
  if (run.status == 0) {
    const std::string image = ReadFile(dir / "out/Vyr.sp").substr(64);
    const std::vector<size_t> at = SegmentStarts(image);
    *bytes = image.substr(at[size_t(segment)], at[size_t(segment) + 1] - at[size_t(segment)]);
  }
  return run;
}

// Builds a manifest whose raw segment 20 is the given record table.
ToolRun BuildRecords(const fs::path& dir, const json& table, std::string* segment) {
  return BuildSegment(dir, 20, "records", "table.json", table.dump(), segment);
}

TEST(VyrPack, RecordTablesPackNamedFields) {
  std::string seg;
  ToolRun run = BuildRecords(TempDir(), json::parse(R"({
    "layout": ["kind:u8", "power:i8", "code:u16", "el:hi4", "sub:lo4", "big:i32",
               "name:text8", "zero2"],
    "count": 3,
    "rows": [[1, -2, 513, 10, 5, -3, "ab"],
             {"name": "ソード", "code": 65535, "note": "a kana name"}]})"),
                             &seg);
  ASSERT_EQ(run.status, 0) << run.output;
  // Each record: 1 + 1 + 2 + 1 + 4 + 8 + 2 = 19 bytes; the third is all zero.
  ASSERT_EQ(seg.size(), 57u);
  EXPECT_EQ(Hex(seg.substr(0, 19)), "01fe0201a5fffffffd61620000000000000000");
  // Code page 932: katakana so, small-length mark, katakana do.
  EXPECT_EQ(Hex(seg.substr(19, 19)), "0000ffff0000000000835c815b836800000000");
  EXPECT_EQ(seg.substr(38), std::string(19, '\0'));

  const std::vector<std::pair<const char*, const char*>> bad = {
      {R"({"layout": ["a:u8"], "rows": [[256]]})", "256 is outside 0..255"},
      {R"({"layout": ["a:i16"], "rows": [[-32769]]})", "outside -32768..32767"},
      {R"({"layout": ["a:u8"], "rows": [{"b": 1}]})", "no field \"b\""},
      {R"({"layout": ["a:lo4"], "rows": []})", "\"lo4\" follows a \"hi4\""},
      {R"({"layout": ["a:u8"], "count": 1, "rows": [[1], [2]]})", "2 rows for 1 records"},
      {R"({"layout": ["a:u8", "b:u8"], "rows": [[1]]})", "1 values for 2 fields"},
      {R"({"layout": ["a:text4"], "rows": [["abcde"]]})", "at most 4 fit"},
      {R"({"layout": ["a:f32"], "rows": []})", "unknown field type \"f32\""},
  };
  for (const auto& [table, message] : bad) {
    SCOPED_TRACE(table);
    ExpectRefused(BuildRecords(TempDir() / "bad", json::parse(table), &seg), {message});
  }
}

}  // namespace

namespace {

// Builds a manifest whose zipped segment 14 is the given script bank; `bank` receives the
// unzipped bank.
ToolRun BuildBank(const fs::path& dir, const std::string& script, std::string* bank) {
  std::string block;
  ToolRun run = BuildSegment(dir, 14, "scripts", "bank.txt", script, &block);
  if (run.status == 0) *bank = Unzipped(block, dir);
  return run;
}

TEST(VyrPack, ScriptBanksAssembleCommandWords) {
  std::string bank;
  ToolRun run = BuildBank(TempDir(),
                          "# opening\n"
                          "script 1\n"
                          "  msg 12 src=3 portrait=5   ; message 12 of source 3, speaker 5\n"
                          "  wait 8\n"
                          "  music 3\n"
                          "  data 10 4 5 2\n"
                          "  end 1\n"
                          "script 3\n"
                          "  word 0xdeadbeef\n",
                          &bank);
  ASSERT_EQ(run.status, 0) << run.output;
  // Count 3, lengths 5, 0 (script 2 not written), 1, then the words worked out by hand:
  // kind | A << 2 | B << 8 | C << 16 | D << 26.
  EXPECT_EQ(Hex(bank),
            "00000003"
            "00000005"
            "00000000"
            "00000001"
            "000c0314"
            "00000829"
            "0003012d"
            "0805042a"
            "00000103"
            "deadbeef");

  const std::vector<std::pair<const char*, const char*>> bad = {
      {"script 1\n msg 1024\n", "C = 1024 is outside 0..1023"},
      {"script 1\n data 64\n", "A = 64 is outside 0..63"},
      {"script 1\n jump 3\n", "unknown command \"jump\""},
      {"msg 1\n", "before the first \"script N\" line"},
      {"script 257\n", "script numbers are 1..256"},
      {"script 1\n wait 1 2\n", "too many values for wait"},
      {"script 1\nscript 1\n", "script 1 again"},
  };
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(text);
    std::string ignored;
    ExpectRefused(BuildBank(TempDir() / "bad", text, &ignored), {message});
  }
}

}  // namespace
