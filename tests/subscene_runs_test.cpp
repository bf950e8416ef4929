// Headless runs of the demo into each sub-scene from the Net Cafe: one transaction each, seen in
// the dumped state, then in Vyr.sp when the game starts again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "boot_content.h"
#include "resources/scene_state.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// A pressed key and the frames to wait before the next one; message keys wait long enough for
// the message to finish typing, so every A acts rather than reveals.
struct Press {
  const char* key;
  int wait;
};
constexpr int kShort = 3;
constexpr int kLong = 40;

Press A() {
  return {"A", kLong};
}
Press Key(const char* key) {
  return {key, kShort};
}

// "START GAME", the Net Cafe's arrival message, then the icon menu.
const std::vector<Press> kIntoTheCafe = {{"A", kLong}, {"A", kLong}};
// Jack in, the terminal's list, entry 0 (the board) or entry 1 (the trader).
std::vector<Press> Terminal(bool trader) {
  std::vector<Press> keys = {Key("RIGHT"), Key("RIGHT"), Key("A")};
  if (trader) keys.push_back(Key("DOWN"));
  keys.push_back(A());
  return keys;
}
// Talk to the shopkeeper and answer NO to `skip` of his counters, then YES.
std::vector<Press> Shopkeeper(int skip) {
  std::vector<Press> keys = {Key("RIGHT"), Key("A"), Key("RIGHT"), A(), A()};
  for (int k = 0; k < skip; ++k) {
    keys.push_back(Key("RIGHT"));
    keys.push_back(A());
  }
  keys.push_back(A());
  return keys;
}
// Accepting the first request on the board saves the game.
const std::vector<Press> kAcceptFirstRequest = {A(), A(), A(), A(), A()};
// After a shop or the tuner, which leave saving to the player: the notice, back to the place
// (its icon cursor still on "talk"), then a request accepted on the board saves the game.
const std::vector<Press> kLeaveAndSave = {A(), {"B", kLong}, Key("RIGHT"), Key("A"), A(),
                                          A(), A(),          A(),          A(),      A()};

// Sum of the eight-bit counts packed four to a word from `first` for `count` entries.
int32_t ByteSum(const json& record, int first, int count) {
  int32_t sum = 0;
  for (int k = 0; k < count; ++k) {
    sum += record[size_t(first + k / 4)].get<int32_t>() >> (8 * (k % 4)) & 0xFF;
  }
  return sum;
}

constexpr int kWordVarnos = 5, kWordSkorlets = 6, kWordChipCounts = 88, kWordItemCounts = 216;
constexpr int kWordRequestId = 360;

struct RunCase {
  const char* name;
  std::vector<std::vector<Press>> keys;  // run one after another
  std::vector<Press> thenSave;           // what leads to the save, when the scene makes none
  std::function<void(const json&)> inScene;
  std::function<void(const json& record)> saved;
};

TEST(SubSceneRuns, EachSceneCompletesOneTransactionThatTheNextStartFinds) {
  const auto dir = test::TempDir();
  std::string error;
  int32_t packChips = 0;  // the chips in the demo save's pack
  const auto data = test::BuildDemoData(
      dir,
      [&](json& manifest) {
        test::PutSave(manifest, 1, 1, kModeLocationHub);
        auto& save = manifest["save"];
        for (int w = kWordChipCounts; w < kWordChipCounts + 128; ++w) {
          const auto word = save.find(std::to_string(w));
          if (word == save.end()) continue;
          for (int b = 0; b < 4; ++b) packChips += word->get<int32_t>() >> (8 * b) & 0xFF;
        }
        save["354"] = 4;                     // in the Net Cafe
        save["290"] = 1 | 1 << 8 | 1 << 24;  // its clerk, shopkeeper and arrival states
        save["308"] = 2;                     // its destinations
        save["313"] = 2;                     // and its two terminal entries
      },
      error);
  ASSERT_FALSE(data.empty()) << error;
  const auto pristine = test::ReadFile(data / "Vyr.sp");

  const std::vector<RunCase> cases = {
      {"board",
       {kIntoTheCafe, Terminal(false), kAcceptFirstRequest},
       {},
       [](const json& s) {
         EXPECT_EQ(s["GameMode"], kModeRequestBoard);
         EXPECT_EQ(s["BoardPhase"], 2);
         EXPECT_EQ(s["BoardCursor"], 0);
       },
       [](const json& r) { EXPECT_EQ(r[kWordRequestId], 1); }},
      {"trader",
       {kIntoTheCafe, Terminal(true), {A(), A(), A(), A(), A()}},
       {},
       [](const json& s) {
         EXPECT_EQ(s["GameMode"], kModeChipTrader);
         EXPECT_EQ(s["TraderState"], 2);
         EXPECT_EQ(s["TraderInserted"], json::array());
       },
       // Three fed in, one received.
       [&](const json& r) { EXPECT_EQ(ByteSum(r, kWordChipCounts, 512), packChips - 3 + 1); }},
      {"shop",
       {kIntoTheCafe, Shopkeeper(0), {A(), A()}},
       kLeaveAndSave,
       [](const json& s) {
         EXPECT_EQ(s["GameMode"], kModeShop);
         EXPECT_EQ(s["ShopSubState"], 2);
         EXPECT_EQ(s["ShopGoods"][0],
                   json({{"Kind", 0}, {"Value", 7}, {"Price", 300}, {"Stock", 2}}));
         EXPECT_EQ(s["Varnos"], 2700);
       },
       [](const json& r) {
         EXPECT_EQ(r[kWordVarnos], 2700);
         EXPECT_EQ(r[kWordChipCounts + 1].get<int32_t>() >> 24 & 0xFF, 3);  // entry 7
         EXPECT_EQ(r[kWordRequestId], 1);
       }},
      {"tuner",
       {kIntoTheCafe, Shopkeeper(4), {A(), A(), A()}},
       kLeaveAndSave,
       [](const json& s) {
         EXPECT_EQ(s["GameMode"], kModeItemTuner);
         EXPECT_EQ(s["TunerVariant"], 1);
         EXPECT_EQ(s["Skorlets"], 150);
       },
       [](const json& r) {
         EXPECT_EQ(r[kWordSkorlets], 150);
         EXPECT_EQ(r[kWordItemCounts], 1 | 1 << 8);  // entries 0 and 1: variants 0 and 1
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(data / "Vyr.sp", pristine);
    std::string input;
    int turn = 1;
    auto add = [&](const std::vector<Press>& part) {
      for (const Press& p : part) {
        input += std::to_string(turn) + " press " + p.key + "\n";
        turn += p.wait;
      }
    };
    for (const auto& part : c.keys) add(part);
    const int transaction = turn;
    add(c.thenSave);
    // The scene is checked where its transaction is done, and the save at the next start,
    // after the same run has left the scene and saved.
    c.inScene(test::RunScriptedTo(data, {transaction, turn}, input).at(transaction));
    const auto next = test::RunGame({"--headless", "--data-dir", data.string(), "--frames", "2",
                                     "--dump-state", (data / "state.json").string()});
    EXPECT_EQ(next.status, 0) << next.output;
    c.saved(json::parse(test::ReadFile(data / "state.json"))["SaveRecord"]);
  }
}

}  // namespace
}  // namespace vyr
