// The engine tests' battle world.
#include "battle_fixture.h"

#include "battle/battle_data.h"
#include "battle/battle_step.h"
#include "battle/viruses.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "resources/skill_effects.h"
#include "runtime/frame.h"
#include "runtime/random.h"

namespace vyr::test {

// Replaces the whole row, so fields without a parameter become 0.
void SetAction(int32_t action, int32_t pattern, int32_t animation, int32_t delay, int32_t effect,
               int32_t hitType, int32_t pause) {
  GameTables.ActionTable[size_t(action)] = {action,  pattern, animation, delay, effect, 0,
                                            hitType, 0,       0,         0,     pause,  0};
}

void SetPattern(int32_t pattern, const PatternSpec& p) {
  // Masking keeps a negative offset inside its own byte (-1 becomes 255) instead of flooding the
  // higher ones, and shifting unsigned values avoids signed overflow.
  auto word = [](int32_t b3, int32_t b2, int32_t b1, int32_t b0) {
    return int32_t(uint32_t(b3 & 255) << 24 | uint32_t(b2 & 255) << 16 | uint32_t(b1 & 255) << 8 |
                   uint32_t(b0 & 255));
  };
  // The target has bits 0-2, the guard bits 3-4 and the counter bits 5-7, so guard 1 with counter
  // 2 gives 8 + 64 = 72; larger values would spill into the neighbouring field.
  const int32_t target = p.target | p.counterGuard << 3 | p.armCounter << 5;
  GameTables.AttackPatterns[size_t(pattern)] = {
      word(p.behaviour, target, p.lifetime, p.sprite), word(p.dx, p.dy, p.hitFrom, p.hitEvery),
      word(p.move | p.trigger << 3, p.speed, p.vspeed, p.moveStart)};
}

void SetChip(int32_t chip, int32_t cls, int32_t attack, int32_t element, int32_t action) {
  ChipDataRecord& c = BootTables.ChipData[size_t(chip)];
  c.Number = chip;
  c.Class = cls;
  c.Attack = attack;
  c.Element = element;
  c.Action = action;
  c.Name = "Chip " + std::to_string(chip);
}

void SetVirusStats(int32_t kind, int32_t level, int32_t hp, int32_t element,
                   const std::vector<AttackSpec>& attacks) {
  // Each kind has four levels of five words: kind 9 at level 2 starts at 5 * 38 = 190.
  const size_t o = size_t(5 * (4 * kind + level));
  // HP and power are stored in tens, so 200 becomes 20 and a remainder is lost. HP has the low 9
  // bits and the counters 3 bits each above it, which leaves room for four attacks before bit 21.
  uint32_t w0 = uint32_t(hp / 10) | 3u << 21, w1 = uint32_t(element), w2 = 0;
  for (size_t a = 0; a < attacks.size(); ++a) {
    w0 |= uint32_t(attacks[a].counter) << (9 + 3 * a);
    w1 |= uint32_t(attacks[a].power / 10) << (3 + 6 * a);
    w2 |= uint32_t(attacks[a].number) << (24 - 8 * a);
  }
  GameTables.VirusStats[o] = int32_t(w0);
  GameTables.VirusStats[o + 1] = int32_t(w1);
  GameTables.VirusStats[o + 2] = int32_t(w2);
}

void BattleTest::SetUp() {
  ResetGameTables();
  ResetChipState();
  ResetBootTables();
  ResetSkillEffects();
  ResetBattleState();
  ResetRankingSeries();
  // TearDown does not clear this record, so a mode set by one test ends here.
  BattleEnvironment = BattleEnvironmentRecord{};
  vyr::Frame.FrameCounter = 0;
  SeedRandom(7);
  // The buster (code 1), the charged shot (code 8), a recovery on the user's panel, and the
  // virus shot: a shot that flies left 10 pixels a frame and hits what it reaches.
  SetPattern(1, {.behaviour = 1});
  SetPattern(2, {.behaviour = 8});
  SetPattern(5, {.behaviour = 4, .target = kTargetSelf});
  SetPattern(14, {.behaviour = 2, .hitEvery = 1, .move = 1, .speed = 10});
  SetPattern(13, {.lifetime = 6});
  SetAction(kFxBusterAction, 1, 2, 0);
  SetAction(kFxChargedAction, 2, 2, 1, 0, 2);
  SetAction(kFxRecoveryAction, 5, 4, 1, 26);
  SetAction(kFxVirusShotAction, 14, 2, 0);
  for (int32_t effect : {4, 5, 8, 39, 57, 58, 59, 88}) SetAction(effect, 13, 0, 0);
  SetChip(0, 0, 1, 0, kFxBusterAction);
  SetChip(1, 0, 10, 0, kFxChargedAction);
  for (int32_t chip = 209; chip <= 212; ++chip) SetChip(chip, 0, 10, chip - 208, kFxChargedAction);
  SetChip(kFxRecoveryChip, 3, 50, 0, kFxRecoveryAction);
  SetChip(188, 0, 0, 0, kFxVirusShotAction);
  GameTables.VirusRecords[0] = {4, 2, 0, 0, 0};  // virus attack 0: spawned 4 frames after its start
  // All levels get equal stats, so a test's choice of level does not change HP or damage.
  for (int32_t level = 0; level < 4; ++level) {
    SetVirusStats(0, level, 100, 0, {{0, 10, 0}});
    SetVirusStats(1, level, 100, 1, {{0, 10, 0}});
    SetVirusStats(9, level, 200, 0, {{0, 10, 0}});
  }
  Navi.HP = Navi.MaxHP = 1000;
  // ResetBattleState drops this and the HP, so a test that calls it sets what it needs again.
  PanelAt(1, 1).Occupant = kOccupantNavi;
}

void BattleTest::TearDown() {
  ResetBattleState();
  ResetRankingSeries();
  ResetGameTables();
  ResetChipState();
  ResetBootTables();
  ResetSkillEffects();
}

int32_t BattleTest::AddVirus(int32_t slot, int32_t kind, int32_t level, int32_t column,
                             int32_t row) {
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_TRUE(InitVirus(slot, kind, column, row, level));
  return slot;
}

void BattleTest::RunFrames(int32_t n, uint32_t held) {
  for (int32_t i = 0; i < n; ++i) Press(0, held);
}

void BattleTest::Press(uint32_t key, uint32_t held) {
  uint32_t keyEvent = key;
  StepActionFrame(keyEvent, held);
  // Moves on only after the step, so the first frame after SetUp runs at 0.
  ++vyr::Frame.FrameCounter;
}

}  // namespace vyr::test
