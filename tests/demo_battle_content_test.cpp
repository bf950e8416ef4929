// The demo's battle content as vyr-pack builds it, read back through the game's readers: every
// virus kind is fought at every level on a panel it can stand on, the layouts the encounters use
// show every panel status, a virus attack takes panels over, and every kind has the animations
// the battle picks for it, made of frames its sheet has. Also the simulator's table of a range
// of encounters over a range of seeds.
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "battle/battle_data.h"
#include "battle/battle_paint.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "boot/boot_tables.h"
#include "boot_content.h"
#include "packed_content.h"
#include "resources/scratchpad.h"
#include "runtime/sprites.h"
#include "test_support.h"

namespace vyr::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kKinds = 34;
constexpr int32_t kSideChangeEffect = 15;

class DemoBattleContent : public DemoDataSuite {
 protected:
  void SetUp() override {
    ResetScratchpadStore();
    ResetGameTables();
    ResetBootTables();
    ResetBattleState();
    ASSERT_FALSE(ReadScratchpadFile(*data_ / "Vyr.sp", Store.Scratchpad));
    LoadHeader();
    ASSERT_FALSE(TryLoadDataSegments());
    DecodeBattleTablesFromStore();
  }
  void TearDown() override {
    ResetBattleState();
    ResetGameTables();
    ResetBootTables();
    ResetScratchpadStore();
  }
};

// The status a layout nibble gives its panel, and whether it puts a field object there.
int32_t NibbleStatus(int32_t nibble) {
  if (nibble == 0) return -1;
  return nibble <= 8 ? nibble - 1 : 1;
}
bool NibblePlacesObject(int32_t nibble) {
  return nibble == 9 || nibble == 10 || nibble >= 13;
}

TEST_F(DemoBattleContent, EveryKindIsFoughtAtEveryLevelOnAPanelItCanStandOn) {
  const int32_t count = int32_t(GameTables.Encounters.size());
  ASSERT_GT(count, 351);  // through the last special encounter, 300 + 4 x 12 + 3
  std::set<std::pair<int32_t, int32_t>> fought;
  for (int32_t n = 0; n < count; ++n) {
    EncounterSpec spec;
    std::string error;
    ASSERT_TRUE(ReadEncounter(n, spec, error)) << "encounter " << n << ": " << error;
    std::set<int32_t> taken;
    for (const EncounterSpec::Slot& v : spec.Viruses) {
      if (!v.Present) continue;
      fought.insert({v.Kind, v.Level});
      const int32_t panel = 6 * v.Row + v.Column;
      const int32_t nibble = spec.Nibbles[size_t(panel)];
      EXPECT_GE(v.Column, 3) << "encounter " << n << ": a virus on the navi's side";
      EXPECT_GT(NibbleStatus(nibble), 0) << "encounter " << n << ": a virus on a hole or no panel";
      EXPECT_FALSE(NibblePlacesObject(nibble)) << "encounter " << n << ": a virus on an obstacle";
      EXPECT_TRUE(taken.insert(panel).second) << "encounter " << n << ": two viruses on a panel";
    }
  }
  for (int32_t kind = 0; kind < kKinds; ++kind) {
    for (int32_t level = 0; level < 4; ++level) {
      EXPECT_TRUE(fought.count({kind, level})) << "kind " << kind << " level " << level;
      EXPECT_TRUE(VirusStatsFor(kind, level).Valid) << "kind " << kind << " level " << level;
      EXPECT_FALSE(VirusNameFor(kind, level).empty()) << "kind " << kind << " level " << level;
    }
  }
}

TEST_F(DemoBattleContent, TheEncountersShowEveryPanelStatusAndASideChange) {
  std::set<int32_t> statuses;
  bool sideChange = false;
  for (int32_t n = 0; n < int32_t(GameTables.Encounters.size()); ++n) {
    EncounterSpec spec;
    std::string error;
    ASSERT_TRUE(ReadEncounter(n, spec, error)) << "encounter " << n << ": " << error;
    for (int32_t nibble : spec.Nibbles) statuses.insert(NibbleStatus(nibble));
    for (const EncounterSpec::Slot& v : spec.Viruses) {
      if (!v.Present) continue;
      const VirusStats stats = VirusStatsFor(v.Kind, v.Level);
      // Kinds 0..20 use attack 0 (kind 12 also its barrier); a navi-type kind any of them.
      const int32_t used = v.Kind >= 21 ? 4 : 1;
      for (int32_t a = 0; a < used; ++a) {
        const int32_t chip = VirusAttackChip(stats.AttackNumbers[a]);
        if (chip >= 0 && ActionAt(chip).EffectCode == kSideChangeEffect) sideChange = true;
      }
    }
  }
  for (int32_t status = -1; status <= 7; ++status) {
    EXPECT_TRUE(statuses.count(status)) << "no encounter's layout has a panel of status " << status;
  }
  EXPECT_TRUE(sideChange) << "no virus of an encounter takes panels over";
}

TEST_F(DemoBattleContent, EveryKindHasTheAnimationsTheBattlePicksFromFramesOfItsSheet) {
  ASSERT_TRUE(LoadSheetTables(Store.DataSegments[0]));
  const int32_t frames = FrameCount(kVirusSheet);
  auto expectAnimation = [&](int32_t kind, int32_t slot) {
    const int32_t anim = kVirusAnimsPerKind * kind + slot;
    ASSERT_LT(anim, AnimationCount(kVirusSheet)) << "kind " << kind << " slot " << slot;
    const std::vector<int32_t>& steps = Sheets.AnimFrame[kVirusSheet][size_t(anim)];
    ASSERT_FALSE(steps.empty() || steps[0] == kAnimEnd) << "kind " << kind << " slot " << slot;
    for (size_t t = 0; t < steps.size() && steps[t] != kAnimEnd; ++t) {
      const int32_t f = steps[t];
      ASSERT_TRUE(f >= 0 && f < frames) << "kind " << kind << " slot " << slot << " frame " << f;
      EXPECT_GT(Sheets.FrameW[kVirusSheet][size_t(f)] * Sheets.FrameH[kVirusSheet][size_t(f)], 0)
          << "kind " << kind << " slot " << slot << " frame " << f;
    }
  };
  for (int32_t kind = 0; kind < kKinds; ++kind) {
    // The still frames the painter falls back on: 4 x kind + pose.
    ASSERT_LT(4 * kind + 3, frames) << "kind " << kind;
    for (int32_t slot : {kVirusAnimIdle, kVirusAnimAttack, kVirusAnimDeleting}) {
      expectAnimation(kind, slot);
    }
    // The attack animation each of its attacks names.
    for (int32_t level = 0; level < 4; ++level) {
      const VirusStats stats = VirusStatsFor(kind, level);
      for (int32_t a = 0; a < 4; ++a) {
        const int32_t slot = VirusAttackAt(stats.AttackNumbers[a]).Animation;
        if (slot == kVirusAnimAttack2 || slot == kVirusAnimAttack3) expectAnimation(kind, slot);
      }
    }
  }
  expectAnimation(1, kVirusAnimAlert);
  expectAnimation(8, kVirusAnimShield);
  expectAnimation(12, kVirusAnimShielded);
}

// Each battle of the table starts afresh: its wins are those of the same battles fought one by
// one, so nothing of one battle (HP, drawn chips, the random source) leaks into the next.
TEST_F(DemoBattleContent, TheSimulatorsTableCountsTheWinsOfSingleBattles) {
  const std::string sim = ToolCommand("vyr-battle-sim") + " --data '" + data_->string() + "'";
  std::string output;
  ASSERT_EQ(RunCommand(sim + " --encounters 2-3 --seeds 3 --seed 7 --json", output), 0) << output;
  const nlohmann::json table = nlohmann::json::parse(output);
  ASSERT_EQ(table.size(), 2u) << output;
  for (int32_t n = 2; n < 4; ++n) {
    const nlohmann::json& row = table[size_t(n - 2)];
    EXPECT_EQ(row["encounter"], n);
    EXPECT_EQ(row["seeds"], 3);
    int wins = 0, hpLeft = 0;
    for (int seed = 7; seed < 10; ++seed) {  // encounter 3 ends differently from seed to seed
      ASSERT_EQ(RunCommand(sim + " --encounter " + std::to_string(n) + " --seed " +
                               std::to_string(seed) + " --json",
                           output),
                0)
          << output;
      const nlohmann::json one = nlohmann::json::parse(output);
      if (one["outcome"] == "won") {
        ++wins;
        hpLeft += one["hpLeft"].get<int>();
      }
    }
    EXPECT_EQ(row["wins"], wins) << "encounter " << n;
    EXPECT_DOUBLE_EQ(row["meanHpLeft"].get<double>(), wins > 0 ? double(hpLeft) / wins : 0.0)
        << "encounter " << n;
  }
  EXPECT_EQ(RunCommand(sim + " --encounters 5-2", output), 2);
  EXPECT_NE(output.find("--encounters needs A-B"), std::string::npos) << output;
}

}  // namespace
}  // namespace vyr::test
