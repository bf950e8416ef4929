// The boot: its table decoders on hand-made segments, and headless runs of the game on
// builder-made data (the data load to the title, and the download path of a save without
// data).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "boot/boot.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "packed_content.h"
#include "resources/scratchpad.h"
#include "runtime/clock.h"
#include "runtime/key_wait.h"
#include "runtime/sound.h"
#include "test_support.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

std::vector<uint8_t> Hex(std::initializer_list<int> bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(BootTables, FieldsAreSplitAsLaidOut) {
  ResetGameTables();
  ResetChipState();
  // Program advance: bytes 3..0, then 5-bit fields and a signed top field of -2.
  DecodeProgramAdvances(Hex({1, 2, 3, 4, 0xFF, 0xE0 | 0x0C, 0x84, 0x3F}));
  const uint32_t w = 0xFFEC843F;
  EXPECT_EQ(GameTables.ProgramAdvanceTable[0],
            (std::array<int32_t, 9>{4, 3, 2, 1, int32_t(w & 31), int32_t(w >> 5 & 31),
                                    int32_t(w >> 10 & 31), int32_t(w >> 15 & 31), -2}));
  // Records past the segment's end read as zero.
  EXPECT_EQ(GameTables.ProgramAdvanceTable[1], (std::array<int32_t, 9>{}));

  DecodeActions(Hex({0xC5, 0x11, 0x22, 0x33, 0x99, 0x55, 0x66, 0x1D}));
  EXPECT_EQ(GameTables.ActionTable[0],
            (std::array<int32_t, 12>{0, 0x33, 0x22, 0x11, 5, 3, 3, 1, 0, 1, 0x66, 0x55}));
  EXPECT_EQ(GameTables.ActionTable[264][0], 264);

  // A chip record cut short after its attack value; a 16-byte name with no zero is whole.
  std::vector<uint8_t> names(16, 'A');
  for (uint8_t b : {'B', 'o', '\0', 'x'}) names.push_back(b);
  DecodeChipData(Hex({2, 3, 0x01, 0x2C}), names);
  EXPECT_EQ(BootTables.ChipData[0].Class, 2);
  EXPECT_EQ(BootTables.ChipData[0].Byte1, 3);
  EXPECT_EQ(BootTables.ChipData[0].Attack, 300);
  EXPECT_EQ(BootTables.ChipData[0].Element, 0);
  EXPECT_EQ(BootTables.ChipData[0].Name, std::string(16, 'A'));
  EXPECT_EQ(BootTables.ChipData[1].Name, "Bo");
  EXPECT_EQ(BootTables.ChipData[1].Number, 1);
  EXPECT_EQ(BootTables.ChipData[212].Number, 212);

  DecodeChipEntries(Hex({0x05, 0x02, 0x06, 0x03}));
  EXPECT_EQ(Chips.ChipEntryTable[0], 0x0502);
  EXPECT_EQ(Chips.ChipEntryTable[1], 0x0603);

  // Mail names: indices outside the fixed tables name nobody.
  DecodeMailList(Hex({1, 7, 4, 9, 0, 8, 5, 0}), {});
  EXPECT_EQ(GameTables.MailList[0].Extra, 9);
  EXPECT_STRNE(MailSenderName(GameTables.MailList[0].Sender), "");
  EXPECT_STRNE(MailRecipientName(GameTables.MailList[0].Recipient), "");
  EXPECT_STREQ(MailSenderName(GameTables.MailList[1].Sender), "");
  EXPECT_STREQ(MailRecipientName(GameTables.MailList[1].Recipient), "");
  EXPECT_STREQ(MailSenderName(-1), "");

  DecodeItemNames(Hex({0x01, 0x02, 0, 7}), std::vector<uint8_t>{'M', 'e', 'n', 'd'});
  EXPECT_EQ(BootTables.ItemNames[0].Amount, 0x0102);
  EXPECT_EQ(BootTables.ItemNames[0].Value, 7);
  EXPECT_EQ(BootTables.ItemNames[0].Name, "Mend");
  ResetChipState();
  ResetItemState();
  ResetGameTables();
}

// The whole boot in this process on the demo data, on a virtual clock.
TEST(BootSequence, DataLoadFinishesEveryRowAndLoadsTheSave) {
  const auto dir = test::TempDir();
  std::string error;
  const fs::path data = test::BuildDemoData(
      dir,
      [](json& m) {
        test::PutSave(m, 2, 1, 3);
        m["header"]["53"] = 7;  // a damaged sound level
      },
      error);
  ASSERT_FALSE(data.empty()) << error;
  AppContext& app = test::OffscreenApp(1);
  ASSERT_EQ(test::LoadBuiltData(data), "");
  InstallClock(MakeVirtualClock());
  ResetBoot();
  ResetGameState();
  BootSequence(app);
  InstallClock(MakeMonotonicClock());

  EXPECT_EQ(Boot.RowProgress, (std::array<int32_t, 4>{100, 100, 100, 100}));
  EXPECT_EQ(Boot.RowDone, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_TRUE(Boot.WorkBuffer.empty());
  EXPECT_EQ(BootTables.ChipData[0].Name, "Buster");
  EXPECT_EQ(Progress.ChapterCounter, 2);  // the save was loaded after the tables
  EXPECT_EQ(Store.ScratchpadHeader[kHeaderServiceMonth], 1);
  EXPECT_EQ(Sound.MasterLevel, 0);  // plays at the loudest setting, not silenced
  // Item table: kind k / 5, variant k % 5; four default folders.
  EXPECT_EQ(Items.ItemTable[7] & 0xFFFF, 1 | 2 << 8);
  ResetGameState();
  // The saved folders replace the run-time defaults, which a save without folders keeps.
  InitialiseRunTimeTables();
  for (const auto& folder : Chips.Folder) EXPECT_EQ(folder.Entries, kDefaultFolder);
  EXPECT_EQ(World.FieldBackdrop, (std::array<int32_t, 3>{155, 255, 210}));
  ResetGameState();
}

struct GameRun {
  test::RunResult result;
  json state;
  std::string log;
};

GameRun Launch(const fs::path& data, const std::string& script, int frames) {
  const fs::path input = data / "input.txt";
  test::WriteFile(input, script);
  GameRun run;
  run.result =
      test::RunGame({"--headless", "--data-dir", data.string(), "--frames", std::to_string(frames),
                     "--input", input.string(), "--dump-state", (data / "state.json").string()});
  if (fs::exists(data / "state.json")) run.state = json::parse(test::ReadFile(data / "state.json"));
  run.log = test::ReadFile(data / "vyr.log");
  return run;
}

TEST(BootRun, SaveWithoutDataEndsAfterTheErrorScreen) {
  const auto dir = test::TempDir();
  std::string error;
  const fs::path data = test::BuildDemoData(
      dir, [](json& m) { m["header"]["49"] = 0; }, error);
  ASSERT_FALSE(data.empty()) << error;

  GameRun run = Launch(data, "0 press A\n", 100);
  EXPECT_EQ(run.result.status, 1) << run.log;
  EXPECT_NE(run.log.find("UNIMPLEMENTED: CpCanvas::NetData()"), std::string::npos);
  EXPECT_EQ(run.log.find("none left"), std::string::npos) << "the key was not taken";
  // The download path sets the scenario base and the sound level; it reached the title never.
  EXPECT_EQ(run.state["ScratchpadHeader"][48], kDownloadScenarioBase);
  EXPECT_EQ(run.state["ScratchpadHeader"][53], 1);
  EXPECT_EQ(run.state["TaskStatus"], -1);
  EXPECT_EQ(run.state["FrameCounter"], 0);

  // With no key to press the wait does not hang: it ends, saying why.
  run = Launch(data, "", 100);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.log.find("none left"), std::string::npos) << run.log;
}

TEST(BootRun, DataLoadReachesTheTitleWithTheTables) {
  const auto dir = test::TempDir();
  std::string error;
  const fs::path data = test::BuildDemoData(
      dir, [](json& m) { test::PutSave(m, 3, 1, 5); }, error);
  ASSERT_FALSE(data.empty()) << error;
  const GameRun run = Launch(data, "", 2);
  ASSERT_EQ(run.result.status, 0) << run.log;
  const json& s = run.state;
  EXPECT_EQ(s["GameMode"], -2);
  EXPECT_EQ(s["ChapterCounter"], 3);
  ASSERT_EQ(s["ChipEntryTable"].size(), 510u);
  EXPECT_EQ(s["ChipEntryTable"][1], 0);       // an unused row
  EXPECT_EQ(s["ChipEntryTable"][4], 0x0105);  // chip 1, code E
  EXPECT_EQ(s["ChipEntryTable"][5], 0x0101);  // chip 1, code A
  ASSERT_EQ(s["ChipData"].size(), 213u);
  EXPECT_EQ(s["ChipData"][2]["name"], "Frost Lance");
  EXPECT_EQ(s["ChipData"][2]["words"], json({2, 0, 1, 50, 2, 0, 3, 8, 2}));
  ASSERT_EQ(s["ProgramAdvanceTable"].size(), 34u);
  // Three Spark Bolts of any code; Frost Lance, Leaf Whip and Stone Drop, each of code E.
  EXPECT_EQ(s["ProgramAdvanceTable"][0], json({10, 10, 10, 0, 0, 0, 0, 0, 181}));
  EXPECT_EQ(s["ProgramAdvanceTable"][2], json({2, 3, 4, 0, 5, 5, 5, 0, 183}));
  ASSERT_EQ(s["ItemNames"].size(), 29u);
  EXPECT_EQ(s["ItemNames"][23], json({{"value", 6}, {"amount", 20}, {"name", "HP+20"}}));
  ASSERT_EQ(s["MailList"].size(), 18u);
  EXPECT_EQ(s["MailList"][1]["subject"], "Lab open day");
  EXPECT_EQ(s["MailList"][1]["senderName"], "Sable Institute");
  EXPECT_EQ(s["TitleCursor"], 0);
  EXPECT_EQ(s["TitleStep"], 0);
}

}  // namespace
}  // namespace vyr
