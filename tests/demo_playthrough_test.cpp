// The built demo played from "START GAME" to chapter 2 by scripted keys with a fixed seed, in
// segments chained through the Vyr.sp each one saves: the opening, the hub, a jack-in, a walk
// with two pick-ups, a door and an exit, a random battle, the terminal menu's folder edit and
// save; then the network menu against a vyr-rankd started here, the Net Cafe's shop, trader,
// tuner and request board, the request's visitor on Maple Street and the request cleared; then
// the chapter's boss, its ending, the title's update to chapter 2 and chapter 2's opening; and
// last a new start that loads what the runs saved. Each step's turn was read from the dumped
// state; a check that fails names the milestone that broke.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "boot_content.h"
#include "network/network_menu.h"
#include "packed_content.h"
#include "rankd_harness.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "scripted_runs.h"
#include "scripts/scripts.h"
#include "test_support.h"
#include "world/hub.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every run uses this seed: with it the first random battle comes in area 1 and the keys below
// win it and the boss. A change of battle balance may need a new seed (the failures say which
// battle was lost).
constexpr const char* kSeed = "1";

// Save-record words the checks read from Vyr.sp.
constexpr int kWordArea = 0, kWordX = 1, kWordY = 2, kWordVarnos = 5, kWordSkorlets = 6,
              kWordReturnMode = 16, kWordFolder0 = 28, kWordDoors = 326, kWordPlace = 354,
              kWordChapter = 355, kWordStory = 358, kWordRequestId = 360;

constexpr int kWordChipCounts = 88, kChipCountWords = 128, kWordItemCounts = 216;

size_t WordOffset(int word) {
  return size_t(kFileHeaderSize + kSaveRecordOffset + 4 * word);
}

// Keys written in turn order: At() jumps to a turn, Press() and Hold() add a key and move on
// by `wait` turns. A message key waits long enough for the message to type out, so each A acts.
class KeyScript {
 public:
  static constexpr int kShort = 3, kLong = 40;
  KeyScript& At(int turn) {
    turn_ = turn;
    return *this;
  }
  KeyScript& Press(const char* key, int wait = kShort) {
    text_ += fmt::format("{} press {}\n", turn_, key);
    turn_ += wait;
    return *this;
  }
  KeyScript& Hold(const char* key, int frames, int wait) {
    text_ += fmt::format("{} hold {} {}\n", turn_, key, frames);
    turn_ += wait;
    return *this;
  }
  KeyScript& Message() { return Press("A", kLong); }
  // A battle fought without moving (the demo's viruses come to the navi's row), a cycle at a
  // time, no key at or after `until`: R for the chip selection when the gauge is full, then A
  // and LEFT in turn, which in the selection picks what it can and confirms, and in the action
  // uses the chips; then a charged shot. As the network road fights the ranking series.
  KeyScript& Fight(int until) {
    while (turn_ < until) {
      Key(turn_, "press R", until);
      turn_ += 14;
      Key(turn_, "press A", until);
      turn_ += 2;
      for (int i = 0; i < 6; ++i, turn_ += 4) {
        Key(turn_, "press LEFT", until);
        Key(turn_ + 2, "press A", until);
      }
      Key(turn_, "hold B 45", until);
      turn_ += 51;
    }
    return *this;
  }
  KeyScript& Raw(const char* lines) {
    text_ += lines;
    return *this;
  }
  int turn() const { return turn_; }
  const std::string& text() const { return text_; }

 private:
  void Key(int at, const char* what, int until) {
    if (at < until) text_ += fmt::format("{} {}\n", at, what);
  }
  int turn_ = 1;
  std::string text_;
};

class DemoPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::TempDir();
    std::string error;
    data_ = test::BuildDemoData(dir_ / "game", nullptr, error);
    ASSERT_FALSE(data_.empty()) << error;
    const fs::path content = fs::path(VYR_SOURCE_DIR) / "content/demo";
    const fs::path serviceDir = dir_ / "service";
    fs::create_directories(serviceDir);
    ASSERT_EQ(test::PackCached("rank", content, serviceDir, "", error), 0) << error;
    ASSERT_TRUE(service_.Start(serviceDir, {"--today", "20270315"}, error)) << error;
    test::WriteFile(data_ / "config.ini",
                    fmt::format("[online]\nbase_url = {}\nca_file = {}\n", service_.BaseUrl(),
                                (test::TestCertDir() / "ca.pem").string()));
  }

  std::map<int, json> Run(const std::vector<int>& turns, const KeyScript& keys) {
    return test::RunScriptedTo(data_, turns, keys.text(), {"--seed", kSeed});
  }
  // The chips of the saved pack: eight-bit counts, four to a word.
  int32_t SavedPackChips() const {
    int32_t sum = 0;
    for (int w = kWordChipCounts; w < kWordChipCounts + kChipCountWords; ++w)
      for (int b = 0; b < 4; ++b) sum += SavedWord(w) >> (8 * b) & 0xFF;
    return sum;
  }
  int32_t SavedWord(int word) const {
    return test::FileWord(test::ReadFile(data_ / "Vyr.sp"), WordOffset(word));
  }
  void SetSavedWord(int word, int32_t value) {
    std::string bytes = test::ReadFile(data_ / "Vyr.sp");
    ASSERT_GE(bytes.size(), WordOffset(word) + 4);
    for (int b = 0; b < 4; ++b)
      bytes[WordOffset(word) + size_t(b)] = char(uint32_t(value) >> (24 - 8 * b) & 0xFF);
    test::WriteFile(data_ / "Vyr.sp", bytes);
  }

  fs::path dir_, data_;
  test::RankdProcess service_;
};

// Segment 1, from the demo's own save: the opening, the sister, the home computer's net (area
// 0), its Varnos, its door and the item behind it, exit D into area 1, the first random battle
// there, and the terminal menu's folder edit and save.
KeyScript FirstSegment() {
  KeyScript keys;
  keys.Raw(
      // "START GAME", yes to the opening's question, its messages and the room's arrival.
      "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n"
      // Talk (icon 1): the sister speaks, B leaves her.
      "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n"
      // Jack in (icon 2) at the home computer, the question answered.
      "200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n"
      // From the jack-in point (2,2) down to row 9, right to column 15, up to row 2 and right
      // against the Varnos pick-up at (17,2); A takes it, A closes the notice.
      "300 hold DOWN 42\n345 hold RIGHT 78\n425 hold UP 42\n470 hold RIGHT 10\n"
      "484 press A\n515 press A\n"
      // Back to column 15, down to row 9, left to column 4 and down against the door at (4,10):
      // A runs its script, A on its two messages opens it.
      "520 hold LEFT 7\n530 hold DOWN 42\n575 hold LEFT 67\n645 hold DOWN 6\n655 press A\n"
      "690 press A\n720 press A\n"
      // Through the door to row 13, left against the item at (3,13): A takes it, A closes.
      "750 hold DOWN 22\n775 hold LEFT 2\n780 press A\n810 press A\n"
      // Down to row 16 and left onto exit D, which leads to area 1's exit 0 at (11,14).
      "815 hold DOWN 18\n835 hold LEFT 6\n"
      // Up to row 11 of area 1 and along it: the random battle starts at column 11 (turn 992).
      "890 hold UP 18\n910 hold LEFT 40\n952 hold RIGHT 42\n");
  // The battle from its chip selection (turn 1010) to the result, closed at turn 1318.
  keys.At(1012).Fight(1318);
  keys.Raw(
      // START opens the terminal menu in the field.
      "1360 press START\n"
      // ChipFolder, folder 1: place 0 (the Reflect Guard) gives way to the pack's third row (a
      // Frost Lance), place 1 to the pack's eighth row (the Ember Drake, a mega chip); B twice.
      "1364 press A\n1366 press A\n1368 press A\n1370 press DOWN\n1372 press DOWN\n"
      "1374 press A\n1376 press DOWN\n1378 press A\n1380 press DOWN\n1382 press DOWN\n"
      "1384 press DOWN\n1386 press DOWN\n1388 press DOWN\n1390 press A\n1394 press B\n"
      "1396 press B\n"
      // "Save" and yes to its three questions; A on "saved" and B back to the field.
      "1400 press UP\n1402 press A\n1430 press A\n1460 press A\n1490 press A\n1520 press A\n"
      "1530 press B\n");
  return keys;
}

// Segment 2, from segment 1's save (in area 1): the jack-out, the ranking attendant's network
// menu, the Net Cafe's counters and board, the request's visitor, and the board again.
struct SecondSegment {
  KeyScript keys;
  int cafe, shop, trader, tuner, board, street, talks[3], cleared, end;
};
SecondSegment MakeSecondSegment() {
  SecondSegment s;
  KeyScript& k = s.keys;
  k.Raw(
      // "START GAME" continues in the field; R, yes and the confirmation jack out to My Room.
      "1 press A\n60 press R\n62 press LEFT\n64 press A\n66 press A\n90 press A\n92 press A\n"
      // A on the room's arrival; talk to the second person, the ranking attendant.
      "200 press A\n230 press RIGHT\n232 press A\n234 press RIGHT\n236 press A\n"
      // The entry dialogue: A, yes to registering, A to the standing; B leaves the menu.
      "260 press A\n262 press A\n280 press A\n320 press B\n"
      // Move (icon 0) to the second destination, the Net Cafe.
      "350 press LEFT\n352 press A\n354 press DOWN\n356 press A\n");
  k.At(462).Message();  // the Cafe's arrival message
  s.cafe = k.turn();
  // Talk, the shopkeeper (second), his greeting, yes to the first counter (Varnos), and a buy.
  k.Press("RIGHT").Press("A").Press("RIGHT").Message().Message().Message();
  k.Message().Message();
  s.shop = k.turn();
  k.Message().Press("B", KeyScript::kLong);  // the notice, and out of the shop
  // Jack in (icon 2), the terminal's second entry: the trader; three chips fed and traded.
  k.Press("RIGHT").Press("A").Press("DOWN").Message();
  for (int i = 0; i < 5; ++i) k.Message();
  s.trader = k.turn();
  k.Message().Press("RIGHT").Message();  // the chip received; no to trading again
  // Talk, the shopkeeper, no to four counters and yes to the fifth: the tuner; a tuning.
  k.Press("LEFT").Press("A").Press("RIGHT").Message().Message();
  for (int i = 0; i < 4; ++i) k.Press("RIGHT").Message();
  k.Message();
  k.Message().Message().Message();
  s.tuner = k.turn();
  k.Message().Press("B", KeyScript::kLong);  // the notice, and out
  // Jack in, the terminal's first entry: the board; its first request accepted (it saves).
  k.Press("RIGHT").Press("A").Message();
  for (int i = 0; i < 5; ++i) k.Message();
  s.board = k.turn();
  k.Press("B", KeyScript::kLong).Press("B", KeyScript::kLong);  // to the list, and out
  // Move (icon 0) to the Cafe's second destination, Maple Street, and its arrival.
  k.Press("LEFT").Press("LEFT").Press("A").Press("DOWN").Message().Message();
  s.street = k.turn();
  // Talk to the third person there, the visitor the request brought, three times.
  k.Press("RIGHT").Press("A").Press("RIGHT").Press("RIGHT").Message().Message();
  k.Press("B", KeyScript::kLong);
  s.talks[0] = k.turn();
  for (int i = 1; i < 3; ++i) {
    k.Press("A").Press("RIGHT").Press("RIGHT").Message().Message().Press("B", KeyScript::kLong);
    s.talks[i] = k.turn();
  }
  // Move to the street's second destination, the Net Cafe, its arrival, and the board:
  // opening it marks the finished request cleared and saves.
  k.Press("LEFT").Press("A").Press("DOWN").Message().Message();
  k.Press("RIGHT").Press("RIGHT").Press("A").Message();
  s.cleared = k.turn();
  k.Press("B", KeyScript::kLong).Press("B", KeyScript::kLong);
  s.end = k.turn();
  return s;
}

// Segment 3, from segment 2's save placed below the rogue navi in the toy robot (see the test):
// the boss, its script's end and warp, the chapter's ending, the title's update line and
// chapter 2's opening.
KeyScript ThirdSegment() {
  KeyScript keys;
  // "START GAME" continues in the field; UP against the boss's point, A runs its script, A on
  // its two messages starts the battle.
  keys.Raw("1 press A\n60 hold UP 3\n70 press A\n100 press A\n130 press A\n");
  keys.At(170).Fight(1500);  // from the chip selection (turn 150) to the navi's deletion
  // A every 20 turns: the result, the script's last two messages, the warp and jack-out, and
  // the Net Cafe's arrival, which runs the chapter's ending (four messages) into the title.
  for (int t = 1600; t <= 1800; t += 20) keys.At(t).Press("A");
  // The title's two messages, yes to "UPDATE TO CH. 2", its notice, "START GAME", chapter 2's
  // three opening messages, the room's arrival and the school's mail.
  for (int t : {1830, 1855, 1880, 1920, 1950, 1990, 2015, 2040, 2065, 2092}) keys.At(t).Press("A");
  return keys;
}

TEST_F(DemoPlaythrough, FromStartGameThroughChapterOneIntoChapterTwoAndBackFromTheSave) {
  // ---- Segment 1 ----
  auto states = Run({198, 290, 490, 745, 790, 880, 1010, 1320, 1362, 1398, 1550}, FirstSegment());
  json s = states.at(198);
  ASSERT_EQ(s["GameMode"], kModeLocationHub) << "the opening did not reach My Room";
  EXPECT_EQ(s["CurrentPlace"], 0);
  EXPECT_EQ(s["HubState"], kHubIconMenu);
  EXPECT_EQ(s["PersonStates"][0][0], 2) << "the sister has not spoken";
  EXPECT_EQ(s["ChapterCounter"], 1);
  EXPECT_EQ(s["ChapterMarker"], 0);
  EXPECT_EQ(s["Varnos"], 3000);

  s = states.at(290);
  ASSERT_EQ(s["GameMode"], kModeField) << "the jack-in at the home computer failed";
  EXPECT_EQ(s["CurrentArea"], 0);
  EXPECT_EQ(s["PlayerX"], 30 * 2 + 15);
  EXPECT_EQ(s["PlayerY"], 30 * 2 + 8);

  s = states.at(490);
  EXPECT_EQ(s["Varnos"], 3300) << "the Varnos pick-up of area 0 was not taken";
  EXPECT_EQ(s["AreaObjectStates"][0]["pickups"][0], 0);

  s = states.at(745);
  EXPECT_EQ(s["AreaObjectStates"][0]["doors"][0], 0) << "area 0's door did not open";
  EXPECT_EQ(s["LastMessageNumber"], 107);

  s = states.at(790);
  EXPECT_EQ(s["AreaObjectStates"][0]["pickups"][1], 0) << "the item pick-up was not taken";

  s = states.at(880);
  ASSERT_EQ(s["GameMode"], kModeField);
  EXPECT_EQ(s["CurrentArea"], 1) << "exit D did not lead into area 1";
  EXPECT_EQ(s["PlayerX"], 30 * 11 + 15);
  EXPECT_EQ(s["PlayerY"], 30 * 14 + 8);

  s = states.at(1010);
  ASSERT_EQ(s["GameMode"], kModeChipSelect) << "no random battle in area 1 on seed " << kSeed;
  const int encounter = s["BattleScene"]["EncounterNumber"];
  EXPECT_GE(encounter, 20);  // area 1's random set
  EXPECT_LE(encounter, 28);

  s = states.at(1320);
  ASSERT_EQ(s["GameMode"], kModeField)
      << "the random battle (encounter " << encounter << ") was lost or did not end";
  EXPECT_EQ(s["LiveViruses"], 0);
  EXPECT_GT(s["Varnos"].get<int>(), 3300) << "the battle's reward";
  EXPECT_GT(s["HP"].get<int>(), 0);

  s = states.at(1362);
  ASSERT_EQ(s["GameMode"], kModeTerminal) << "START did not open the terminal menu";
  EXPECT_EQ(s["ReturnMode"], kModeField);
  EXPECT_EQ(s["Folders"][0]["Entries"][0], 477);
  // The rows the folder edit picks from: a battle's chip reward before them moves them.
  EXPECT_EQ(s["Pack"][2], json({7, 2})) << "the pack the folder edit picks from";
  EXPECT_EQ(s["Pack"][7], json({441, 2})) << "the pack the folder edit picks from";

  s = states.at(1398);
  EXPECT_EQ(s["Folders"][0]["Entries"][0], 7) << "the folder edit";
  EXPECT_EQ(s["Folders"][0]["Entries"][1], 441);
  EXPECT_EQ(s["Folders"][0]["MegaCount"], 1);

  s = states.at(1550);
  EXPECT_EQ(s["GameMode"], kModeField);
  const int varnosAfterBattle = s["Varnos"];
  EXPECT_EQ(SavedWord(kWordFolder0), 7 | 441 << 16) << "the menu's save";
  EXPECT_EQ(SavedWord(kWordReturnMode), kModeField);
  EXPECT_EQ(SavedWord(kWordArea), 1);
  EXPECT_EQ(SavedWord(kWordVarnos), varnosAfterBattle);
  const int32_t packChips = SavedPackChips();

  // ---- Segment 2 ----
  const SecondSegment second = MakeSecondSegment();
  const int t1 = second.talks[0], t2 = second.talks[1], t3 = second.talks[2];
  states = Run({40, 150, 258, 298, 340, second.cafe, second.shop, second.trader, second.tuner,
                second.board, second.street, t1, t2, t3, second.cleared, second.end},
               second.keys);
  s = states.at(40);
  ASSERT_EQ(s["GameMode"], kModeField) << "the new start did not continue in the field";
  EXPECT_EQ(s["CurrentArea"], 1);
  EXPECT_EQ(s["Varnos"], varnosAfterBattle);
  EXPECT_EQ(s["Folders"][0]["Entries"][1], 441);

  s = states.at(150);
  ASSERT_EQ(s["GameMode"], kModeLocationHub) << "the jack-out";
  EXPECT_EQ(s["CurrentPlace"], 0);

  s = states.at(258);
  ASSERT_EQ(s["GameMode"], kModeNetworkMenu) << "the ranking attendant's network menu";
  EXPECT_EQ(s["NetworkPage"], kNetPageEntry);
  s = states.at(298);
  ASSERT_EQ(s["NetworkPage"], kNetPageStanding) << "the registration with vyr-rankd";
  EXPECT_EQ(s["ServiceMonth"], json({2027, 3}));
  EXPECT_EQ(s["RankingMonth"], json({2027, 3}));
  EXPECT_NE(s["RankVirusTable"][0], json({0, 0, 0}));  // the month's battles came down
  s = states.at(340);
  EXPECT_EQ(s["GameMode"], kModeLocationHub) << "B did not leave the network menu";

  s = states.at(second.cafe);
  ASSERT_EQ(s["CurrentPlace"], 4) << "the move to the Net Cafe";

  s = states.at(second.shop);
  ASSERT_EQ(s["GameMode"], kModeShop) << "the shop";
  EXPECT_EQ(s["ShopSubState"], 2);
  EXPECT_EQ(s["Varnos"], varnosAfterBattle - 300) << "the purchase";

  s = states.at(second.trader);
  ASSERT_EQ(s["GameMode"], kModeChipTrader) << "the chip trader";
  EXPECT_EQ(s["TraderState"], 2);
  EXPECT_EQ(s["TraderInserted"], json::array());

  s = states.at(second.tuner);
  ASSERT_EQ(s["GameMode"], kModeItemTuner) << "the item tuner";
  EXPECT_EQ(s["TunerVariant"], 1);
  EXPECT_EQ(s["Skorlets"], 201 - 50);  // 200, one from the battle, 50 for the tuning

  s = states.at(second.board);
  ASSERT_EQ(s["GameMode"], kModeRequestBoard) << "the request board";
  EXPECT_EQ(s["BoardPhase"], 2);
  EXPECT_EQ(s["SaveRecord"][kWordRequestId], 1) << "the accepted request was not saved";

  s = states.at(second.street);
  ASSERT_EQ(s["CurrentPlace"], 2) << "the move to Maple Street";
  EXPECT_EQ(s["Hub"]["People"], json({0, 1, 2})) << "the request's visitor";
  EXPECT_EQ(states.at(t1)["RequestStep"], 1) << "the first talk with the visitor";
  EXPECT_EQ(states.at(t2)["RequestStep"], 2) << "the second talk";
  EXPECT_EQ(states.at(t3)["Script"]["number"], 3) << "the third talk finishes the request";

  s = states.at(second.cleared);
  EXPECT_EQ(s["ClearedRequests"][0], 1u << 31) << "request 1 was not cleared";
  EXPECT_EQ(s["RequestStep"], 0);
  EXPECT_EQ(SavedWord(kWordRequestId), 0);
  EXPECT_EQ(SavedWord(kWordVarnos), varnosAfterBattle - 300);
  EXPECT_EQ(SavedWord(kWordSkorlets), 151);
  EXPECT_EQ(SavedWord(kWordPlace), 4);
  // One chip bought, three fed to the trader and one received.
  EXPECT_EQ(SavedPackChips(), packChips + 1 - 3 + 1) << "the pack after the shop and the trader";
  EXPECT_EQ(SavedWord(kWordItemCounts) >> 8 & 0xFF, 1) << "the tuner's new variant";

  // ---- Segment 3 ----
  // The one hand-made step: segment 2's save is placed in the toy robot (area 3) below the
  // rogue navi's point, the core door open and the story counter at the firewall's fall.
  // Playing chapter 1's story there by keys (three areas, five story battles and a battle
  // series of four) would cost thousands of turns under the sanitizers and tie the test to
  // each of those battles' balance; everything the earlier segments saved is kept.
  SetSavedWord(kWordArea, 3);
  SetSavedWord(kWordX, 30 * 19 + 15);
  SetSavedWord(kWordY, 30 * 3 + 8);
  SetSavedWord(kWordReturnMode, kModeField);
  SetSavedWord(kWordStory, 4);
  SetSavedWord(kWordDoors, SavedWord(kWordDoors) & ~(3 << 12));  // area 3, door 0
  states = Run({75, 150, 1630, 1710, 1812, 1900, 1970, 2100}, ThirdSegment());
  s = states.at(75);
  EXPECT_EQ(s["CurrentArea"], 3);
  EXPECT_EQ(s["Script"]["number"], 115) << "the boss's point did not run its script";
  s = states.at(150);
  ASSERT_EQ(s["GameMode"], kModeChipSelect) << "the boss battle did not start";
  EXPECT_EQ(s["BattleScene"]["EncounterNumber"], 105);

  s = states.at(1630);
  ASSERT_EQ(s["GameMode"], kModeField) << "the boss battle (encounter 105) was lost";
  EXPECT_EQ(s["Varnos"], varnosAfterBattle);  // 300 for the boss

  s = states.at(1710);
  ASSERT_EQ(s["GameMode"], kModeLocationHub) << "the boss's warp out";
  EXPECT_EQ(s["Script"]["number"], 13) << "the chapter's ending did not run";
  EXPECT_EQ(s["ScenarioStep"], 5);  // the boss's script moved the story on

  s = states.at(1812);
  ASSERT_EQ(s["GameMode"], kModeTitle) << "the ending did not lead to the title";
  EXPECT_EQ(s["ChapterMarker"], 1);
  EXPECT_EQ(s["ScenarioStep"], 6);
  EXPECT_EQ(s["MailCount"], 5);

  s = states.at(1900);
  EXPECT_EQ(s["ChapterCounter"], 2) << "the update to chapter 2";
  EXPECT_EQ(s["ChapterMarker"], -1);
  EXPECT_EQ(s["TitleStep"], 7);

  s = states.at(1970);
  ASSERT_EQ(s["GameMode"], kModeLocationHub) << "chapter 2's opening";
  EXPECT_EQ(s["ChapterMarker"], 0);
  EXPECT_EQ(s["Script"]["number"], 1);

  s = states.at(2100);
  EXPECT_EQ(s["CurrentPlace"], 0);
  EXPECT_EQ(s["Script"]["running"], kScriptEnded);
  EXPECT_EQ(s["ScenarioStep"], 1);
  EXPECT_EQ(s["MailCount"], 6);
  EXPECT_EQ(s["Hub"]["Destinations"], json({2, 4, 1, 5})) << "the School Gate";
  EXPECT_EQ(SavedWord(kWordChapter), 2);

  // ---- A new start ----
  // A second process loads what the runs saved: chapter 2, the money, the edited folder, the
  // cleared request, the ranking month and the objects taken and opened in area 0.
  s = test::RunScriptedTo(data_, {60}, "1 press A\n", {"--seed", kSeed}).at(60);
  EXPECT_EQ(s["ChapterCounter"], 2) << "the new start";
  EXPECT_EQ(s["GameMode"], kModeLocationHub);
  EXPECT_EQ(s["Script"]["number"], 1);  // chapter 2's opening
  EXPECT_EQ(s["Varnos"], varnosAfterBattle);
  EXPECT_EQ(s["Skorlets"], 151);
  EXPECT_EQ(s["Folders"][0]["Entries"][0], 7);
  EXPECT_EQ(s["Folders"][0]["Entries"][1], 441);
  EXPECT_EQ(s["ClearedRequests"][0], 1u << 31);
  EXPECT_EQ(s["RankingMonth"], json({2027, 3}));
  const json& area0 = s["AreaObjectStates"][0];
  EXPECT_EQ(area0["pickups"][0], 0);
  EXPECT_EQ(area0["pickups"][1], 0);
  EXPECT_EQ(area0["doors"][0], 0);
}

}  // namespace
}  // namespace vyr
