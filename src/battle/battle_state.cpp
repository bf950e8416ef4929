// The battle records and their reset.
#include "battle/battle_state.h"

namespace vyr {

// Holds the battle's shared records and returns them to their starting values, leaving
// BattleEnvironment alone because the set-up reads it after the reset.
BattleFieldRecord BattleField;
NaviBattleState Navi;
VirusPoolRecord Viruses;
AttackPoolRecord Attacks;
FieldObjectPoolRecord FieldObjects;
BattleControlRecord Battle;
BattleEnvironmentRecord BattleEnvironment;

void ResetBattleState() {
  BattleField = BattleFieldRecord{};
  for (int32_t i = 0; i < kPanelCount; ++i) {
    PanelRecord& p = BattleField.Panels[size_t(i)];
    p.Index = i;
    p.Column = i % kGridColumns;
    p.Row = i / kGridColumns;
    // Columns 0..2 give side 0, the navi's, and columns 3..5 side 1.
    p.Side = p.ShownSide = p.Column / 3;
  }
  Navi = NaviBattleState{};
  Viruses = VirusPoolRecord{};
  // A fresh record has slot 0, so each pool entry gets its own index back; other code finds
  // entries through it.
  for (int32_t s = 0; s < kVirusSlots; ++s) Viruses.Slots[size_t(s)].Slot = s;
  Attacks = AttackPoolRecord{};
  for (int32_t s = 0; s < kAttackSlots; ++s) Attacks.Slots[size_t(s)].Slot = s;
  FieldObjects = FieldObjectPoolRecord{};
  for (int32_t s = 0; s < kFieldObjectSlots; ++s) FieldObjects.Slots[size_t(s)].Slot = s;
  Battle = BattleControlRecord{};
  Battle.Hand.fill(-1);
}

}  // namespace vyr
