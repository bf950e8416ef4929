// A small battle world for the engine tests: hand-made action, pattern, chip and virus tables
// (so each test sees exactly the rule it checks), and helpers to place actors and run frames.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battle_state.h"

namespace vyr::test {

// Action and pattern numbers of the fixture's tables.
inline constexpr int32_t kFxBusterAction = 10;
inline constexpr int32_t kFxChargedAction = 11;
inline constexpr int32_t kFxRecoveryAction = 16;
inline constexpr int32_t kFxVirusShotAction = 188;  // virus attack 0
inline constexpr int32_t kFxRecoveryChip = 5;

void SetAction(int32_t action, int32_t pattern, int32_t animation, int32_t delay,
               int32_t effect = 0, int32_t hitType = 1, int32_t pause = 0);
struct PatternSpec {
  int32_t behaviour = 0, target = 0, lifetime = 0, sprite = 0, dx = 0, dy = 0, hitFrom = 0,
          hitEvery = 0, move = 0, speed = 0, vspeed = 0, moveStart = 0;
  // Packed with the target and the move as vyr-pack packs them.
  int32_t counterGuard = 0, armCounter = 0, trigger = 0;
};
void SetPattern(int32_t pattern, const PatternSpec& spec);
void SetChip(int32_t chip, int32_t cls, int32_t attack, int32_t element, int32_t action);
struct AttackSpec {
  int32_t number = 0, power = 0, counter = 0;
};
void SetVirusStats(int32_t kind, int32_t level, int32_t hp, int32_t element,
                   const std::vector<AttackSpec>& attacks);

class BattleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts a virus of `kind` and `level` on (column, row); returns its slot.
  int32_t AddVirus(int32_t slot, int32_t kind, int32_t level, int32_t column, int32_t row);
  // Runs `n` action frames with no key.
  void RunFrames(int32_t n, uint32_t held = 0);
  // One action frame with a key pressed (0 none) and the held keys.
  void Press(uint32_t key, uint32_t held = 0);
};

}  // namespace vyr::test
