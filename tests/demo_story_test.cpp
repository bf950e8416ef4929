// The demo's story as the builder makes it: its areas use every cell code and every kind of
// object between them, its scripts fight only encounters the battle tables hold, and the end of
// chapter 1 leads through the title's update line into chapter 2's opening.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "resources/archive.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kStoryAreas = 6;  // areas 0..5 carry the two chapters
constexpr int kMapBytes = 216, kAreaRecordBytes = 48, kEncounterBytes = 16;

uint32_t WordAt(const std::vector<uint8_t>& b, size_t offset) {
  if (offset + 4 > b.size()) return 0;
  return uint32_t(b[offset]) << 24 | uint32_t(b[offset + 1]) << 16 | uint32_t(b[offset + 2]) << 8 |
         b[offset + 3];
}

// The built Vyr.sp and Vyr.jar, read as the game reads them.
struct BuiltDemo {
  std::vector<uint8_t> image;  // the scratchpad image (the file after its 64-byte header)
  std::map<int, std::vector<uint8_t>> segments;
  std::map<std::string, std::vector<uint8_t>> jar;
  uint32_t base = 0;  // the scenario area

  std::vector<uint8_t> Unzip(const std::vector<uint8_t>& block) const {
    std::vector<uint8_t> out;
    const auto error = TryUnzipDataDat(block.data(), int64_t(block.size()), out);
    EXPECT_FALSE(error) << *error;
    return out;
  }
  std::vector<uint8_t> Slice(size_t offset, size_t size) const {
    if (offset + size > image.size()) return {};
    return {image.begin() + long(offset), image.begin() + long(offset + size)};
  }
};

BuiltDemo ReadBuiltDemo(const fs::path& data) {
  BuiltDemo d;
  const std::string sp = test::ReadFile(data / "Vyr.sp");
  d.image.assign(sp.begin() + 64, sp.end());
  size_t offset = 3544;
  static const std::set<int> kRaw = {1, 3, 8, 12, 13, 16, 18, 20, 26, 28, 32, 34, 35};
  for (int k = 0; k < 37; ++k) {
    const uint32_t size = WordAt(d.image, 4 * size_t(k));
    std::vector<uint8_t> bytes = d.Slice(offset, size);
    d.segments[k] = kRaw.count(k) ? bytes : d.Unzip(bytes);
    offset += size;
  }
  d.base = WordAt(d.image, 4 * 48);
  const std::string jar = test::ReadFile(data / "Vyr.jar");
  std::vector<ArchiveEntry> entries;
  EXPECT_FALSE(ReadArchiveEntries(reinterpret_cast<const uint8_t*>(jar.data()), jar.size(),
                                  "Vyr.jar", entries));
  for (auto& e : entries) d.jar[e.path.generic_string()] = std::move(e.bytes);
  return d;
}

// The encounter numbers a script bank's battles name: data operations 26 (one battle; 300 and
// above add a progress counter, 0..3) and 32 (an entry of a battle series' wave table).
std::vector<int> BattlesOfBank(const std::vector<uint8_t>& bank) {
  std::vector<int> encounters;
  const uint32_t count = WordAt(bank, 0);
  for (size_t w = 1 + count; 4 * w + 4 <= bank.size(); ++w) {
    const uint32_t word = WordAt(bank, 4 * w);
    const uint32_t kind = word & 3, a = word >> 2 & 63, c = word >> 16 & 1023;
    if (kind != 2) continue;
    if (a == 26) {
      encounters.push_back(int(c));
      if (c >= 300) encounters.push_back(int(c) + 3);
    }
    if (a == 32) encounters.push_back(int(c));
  }
  return encounters;
}

class DemoStory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    data_ = new fs::path(test::BuildDemoData(test::TempDir(), nullptr, error));
    ASSERT_FALSE(data_->empty()) << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  static fs::path* data_;
};
fs::path* DemoStory::data_ = nullptr;

TEST_F(DemoStory, TheAreasUseEveryCellCodeAndEveryKindOfObject) {
  const BuiltDemo d = ReadBuiltDemo(*data_);
  std::set<int> codes, pickUpKinds, triggers;
  int doors = 0, jackOutPoints = 0, exit7Warps = 0;
  const std::vector<uint8_t>& maps = d.segments.at(6);
  for (int area = 0; area < kStoryAreas; ++area) {
    for (int k = 0; k < kMapBytes; ++k) {
      const uint8_t byte = maps.at(size_t(area * kMapBytes + k));
      codes.insert(byte >> 4);
      codes.insert(byte & 15);
    }
    const size_t record = d.base + 836 + size_t(area * kAreaRecordBytes);
    const uint32_t exit7 = WordAt(d.image, record) & 0xFFFF;
    if (exit7 < 100) ++jackOutPoints;
    if (exit7 >= 100) ++exit7Warps;
    for (int s = 0; s < 4; ++s) {
      const uint32_t w = WordAt(d.image, record + 8 + 4 * size_t(s));
      if (w != 0) pickUpKinds.insert(int(w & 31));
    }
    for (int door = 0; door < 2; ++door)
      if (WordAt(d.image, record + 24 + 4 * size_t(door)) != 0) ++doors;
    for (int p = 0; p < 4; ++p) {
      const uint32_t w = WordAt(d.image, record + 32 + 4 * size_t(p));
      if (w != 0) triggers.insert(int(w & 31));
    }
  }
  // Walls, both floors, the four conveyors, exits 7..10 in both looks and the wall block.
  for (int code = 0; code < 16; ++code) EXPECT_TRUE(codes.count(code)) << "cell code " << code;
  // Chips, Varnos, Skorlets, items, FullEnergy, memory, HP Memory and skill slots.
  for (int kind = 0; kind < 8; ++kind) EXPECT_TRUE(pickUpKinds.count(kind)) << "pick-up " << kind;
  EXPECT_GE(doors, 4);
  EXPECT_GE(jackOutPoints, 4);
  EXPECT_GE(exit7Warps, 1);         // an exit 7 that leads to an area instead of out
  EXPECT_TRUE(triggers.count(31));  // a point that runs when stepped on
  EXPECT_GE(triggers.size(), 4u);
}

// The numbers are the encounter plan's (content/demo/README.md); the battle tables fill them.
TEST_F(DemoStory, EveryStoryBattleNamesAnEncounterTheTablesHold) {
  const BuiltDemo d = ReadBuiltDemo(*data_);
  const int encounters = int(d.segments.at(31).size()) / kEncounterBytes;
  const std::vector<uint8_t> chapter1 = d.Unzip(d.Slice(d.base + 8520, WordAt(d.image, 4 * 42)));
  // The options' restart installs chapter 1 from its files: the same bank the save starts
  // with, the ranking terminal's script among them.
  const std::vector<uint8_t> chapter1Files = d.Unzip(d.jar.at("data/scenario/1/e.jar"));
  EXPECT_EQ(chapter1Files, chapter1);
  const std::map<std::string, std::vector<uint8_t>> banks = {
      {"chapter 1 (in the save)", chapter1},
      {"chapter 1 (its files)", chapter1Files},
      {"chapter 2", d.Unzip(d.jar.at("data/scenario/2/e.jar"))},
      {"doors", d.segments.at(15)}};
  std::set<int> named;
  for (const auto& [name, bank] : banks) {
    ASSERT_GT(bank.size(), 4u) << name;
    for (int e : BattlesOfBank(bank)) {
      EXPECT_LT(e, encounters) << name << " fights encounter " << e;
      named.insert(e);
    }
  }
  // Chapter 1's six story battles and its series, chapter 2's, and the special's versions.
  for (int e : {100, 101, 102, 103, 104, 105, 106, 109, 120, 121, 122, 124, 125, 126, 129, 300})
    EXPECT_TRUE(named.count(e)) << "no script fights encounter " << e;
}

// A save at the end of chapter 1 (the rogue navi beaten, the player back on Maple Street,
// whose arrival runs the chapter's ending): the ending, the title's ending dialogue and its
// update to chapter 2, chapter 2's opening after "START GAME", and then the kitchen range's
// coil, where chapter 2 has put the echo of the rogue navi: area 1's special encounter.
TEST_F(DemoStory, TheEndOfChapterOneLeadsThroughTheUpdateIntoChapterTwo) {
  std::string error;
  const fs::path dir = test::TempDir();
  const fs::path data = test::BuildDemoData(
      dir,
      [&dir](json& m) {
        // The walk to the coil meets no random battle first.
        const fs::path file = dir / "content/areas/kitchen-range.json";
        json area = json::parse(test::ReadFile(file));
        area["encounter_factor"] = 0;
        test::WriteFile(file, area.dump());
        test::PutSave(m, 1, 0, kModeLocationHub);
        json& save = m["save"];
        save["354"] = 2;                     // on Maple Street
        save["288"] = 1 | 2 << 8 | 2 << 24;  // its people, and arrival state 2
        save["358"] = 5;                     // the story counter: the boss beaten
        save["15"] = 4;                      // four mails so far
      },
      error);
  ASSERT_FALSE(data.empty()) << error;
  // START GAME; the ending's four messages; the title's two; YES to the update; its notice;
  // START GAME again; chapter 2's three opening messages, the room's arrival and the mail.
  std::string keys = "1 press A\n";
  for (int turn : {40, 65, 90, 115, 160, 185, 210, 250, 280, 320, 345, 370, 395, 422})
    keys += std::to_string(turn) + " press A\n";
  // To the Kitchen (the third destination), past its arrival, into the microwave, and from
  // the range's jack-in point to the coil: right, down, right, up, and A on it.
  keys +=
      "430 press A\n432 press DOWN\n434 press DOWN\n436 press A\n470 press A\n"
      "500 press RIGHT\n502 press RIGHT\n504 press A\n506 press A\n508 press A\n535 press A\n"
      "610 hold RIGHT 12\n625 hold DOWN 60\n690 hold RIGHT 48\n740 hold UP 14\n760 press A\n"
      "785 press A\n";
  const auto states = test::RunScriptedTo(data, {150, 240, 300, 420, 810}, keys);

  json state = states.at(150);  // the ending is over: the title, with chapter 2 on offer
  ASSERT_EQ(state["GameMode"], kModeTitle);
  EXPECT_EQ(state["ChapterMarker"], 1);
  EXPECT_EQ(state["ScenarioStep"], 6);
  EXPECT_EQ(state["MailCount"], 5);

  state = states.at(240);  // installed
  EXPECT_EQ(state["ChapterCounter"], 2);
  EXPECT_EQ(state["ChapterMarker"], -1);
  EXPECT_EQ(state["TitleStep"], 7);

  state = states.at(300);  // chapter 2's opening runs
  ASSERT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["ChapterMarker"], 0);
  EXPECT_EQ(state["Script"]["number"], 1);

  state = states.at(420);
  ASSERT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["CurrentPlace"], 0);
  EXPECT_EQ(state["Script"]["running"], kScriptEnded);
  EXPECT_EQ(state["ScenarioStep"], 1);
  EXPECT_EQ(state["MailCount"], 6);
  EXPECT_EQ(state["Hub"]["Destinations"], json({2, 4, 1, 5}));  // the School Gate is open
  EXPECT_EQ(state["PersonStates"][5][0], 1);                    // with its caretaker
  // Chapter 2's m.dat: chapter 1's story doors open, area 4's pick-up 3 back, the points'
  // states of the new chapter (the kitchen range's coil now holds the echo).
  const json& objects = state["AreaObjectStates"];
  EXPECT_EQ(objects[1]["doors"][0], 0);
  EXPECT_EQ(objects[3]["doors"], json({0, 0}));
  EXPECT_EQ(objects[4]["pickups"][3], 1);
  EXPECT_EQ(objects[1]["points"], json({2, 1, 0, 0}));
  EXPECT_EQ(objects[5]["points"], json({1, 1, 1, 0}));

  state = states.at(810);  // the echo: special 0 in its first version
  EXPECT_EQ(state["CurrentPlace"], 1);
  EXPECT_EQ(state["CurrentArea"], 1);
  EXPECT_EQ(state["Script"]["number"], 110);
  ASSERT_EQ(state["GameMode"], kModeChipSelect);
  EXPECT_EQ(state["BattleScene"]["EncounterNumber"], 300);
}

}  // namespace
}  // namespace vyr
