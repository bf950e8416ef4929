// SetUpBattle and the encounter checks.
#include "battle/battle_setup.h"

#include <algorithm>

#include "battle/attacks.h"
#include "battle/battle_state.h"
#include "battle/field_objects.h"
#include "battle/viruses.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "resources/scene_state.h"
#include "resources/skill_effects.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/sound.h"

namespace vyr {

namespace {

// Turns an encounter number into a running battle. SetUpBattle first lets ReadEncounter decode and
// check the encounter into an EncounterSpec, and only then resets the battle records and fills
// them. Ranking words and ordinary table records end in the same spec, so the later steps need not
// know the source. Order matters: the reset precedes the other writes, and the viruses stand
// before the reward is drawn from them.
int32_t KindOf(int32_t n) {
  // Tested first because these numbers also satisfy n > 295 below, which would give them kind 1.
  // Numbers 294 and 295 fall through to 0.
  if (n == 299 || (n >= 344 && n <= 347)) return 8;
  if (n == 292 || n == 293 || n > 295) return 1;
  return 0;
}

// The field object a layout nibble places: {slot, kind}, slot -1 for none.
std::array<int32_t, 2> NibbleObject(int32_t v) {
  // Nibbles 9 and 14 share slot 4, and 10 and 15 share slot 5, so a layout can hold only one
  // object of each pair.
  switch (v) {
    case 9:
      return {4, 1};
    case 10:
      return {5, 1};
    case 13:
      return {2, 12};
    case 14:
      return {4, 13};
    case 15:
      return {5, 13};
    default:
      return {-1, 0};
  }
}

int32_t NibbleStatus(int32_t v) {
  if (v == 0) return kPanelVoid;
  // Nibbles 1..8 map to statuses 0..7, so 4 becomes kPanelHazard (3). The values above 8,
  // including those that place an object, leave a normal panel underneath.
  if (v <= 8) return v - 1;
  return kPanelNormal;
}

}  // namespace

// The cap matches the ten slots of Battle.Hand: one first and three second programs would give 12
// and are held to 10.
int32_t ProgramHandSize() {
  return std::min(
      10, 5 + Skills.SkillCounts[kSkillHandPlus1] + 2 * Skills.SkillCounts[kSkillHandPlus2]);
}

// In a ranking battle n is not looked up and serves only the error texts. On failure spec may
// already be partly filled, so use it only after true.
bool ReadEncounter(int32_t n, EncounterSpec& spec, std::string& error) {
  spec = EncounterSpec{};
  if (RankingSeries.RankingBattle != 0) {
    for (int32_t row = 0; row < 3; ++row) {
      const uint32_t w = uint32_t(BattleEnvironment.RankingPanels[size_t(row)]);
      for (int32_t c = 0; c < 6; ++c) {
        // Column 0 sits in the highest of the six nibbles: the word 0x123456 gives 1 for column 0
        // (shift 20) and 6 for column 5 (shift 0).
        spec.Nibbles[size_t(6 * row + c)] = int32_t(w >> (20 - 4 * c) & 15);
      }
    }
    for (size_t s = 0; s < 3; ++s) {
      const uint32_t w = uint32_t(BattleEnvironment.RankingViruses[s]);
      const int32_t column = int32_t(w >> 12 & 15);
      spec.Viruses[s] = {column != 0, column, int32_t(w >> 8 & 15), int32_t(w >> 2 & 63),
                         int32_t(w & 3)};
    }
  } else {
    if (n < 0 || n >= int32_t(GameTables.Encounters.size())) {
      error = fmt::format("encounter {} is not in the encounter table ({} records)", n,
                          GameTables.Encounters.size());
      return false;
    }
    const EncounterRecord& e = GameTables.Encounters[size_t(n)];
    if (e.Layout < 0 || e.Layout >= int32_t(GameTables.PanelLayouts.size())) {
      error = fmt::format("encounter {} names panel layout {}, which does not exist", n, e.Layout);
      return false;
    }
    spec.Nibbles = GameTables.PanelLayouts[size_t(e.Layout)];
    for (size_t s = 0; s < 3; ++s) {
      const int32_t position = e.Position[s];
      // The position holds the column in its high nibble and the row in its low one: 65 is column
      // 4, row 1. Below 16 the column is 0, which means no virus. A KindLevel of 14 splits into
      // kind 3, level 2.
      spec.Viruses[s] = {position >= 16, position >> 4, position & 15, e.KindLevel[s] >> 2,
                         e.KindLevel[s] & 3};
    }
  }
  int32_t count = 0;
  for (size_t s = 0; s < 3; ++s) {
    EncounterSpec::Slot& v = spec.Viruses[s];
    // A column of 6 or more marks an empty slot.
    if (!v.Present || v.Column >= kGridColumns) {
      // Cleared so that SetUpBattle skips the slot too; an empty slot's row and kind are not
      // checked.
      v.Present = false;
      continue;
    }
    if (v.Row < 0 || v.Row >= kGridRows) {
      error = fmt::format("encounter {} puts virus slot {} on row {}", n, s, v.Row);
      return false;
    }
    if (v.Kind >= kVirusKindCount) {
      error = fmt::format("encounter {} names virus kind {}, outside the stats table", n, v.Kind);
      return false;
    }
    ++count;
  }
  if (count == 0) {
    error = fmt::format("encounter {} has no virus", n);
    return false;
  }
  return true;
}

bool SetUpBattle(int32_t n, int32_t specialEncounter) {
  EncounterSpec spec;
  std::string error;
  // Checked before anything is written, so a refused encounter leaves the current records as they
  // were.
  if (!ReadEncounter(n, spec, error)) {
    LogWarn("battle not started: {}", error);
    return false;
  }
  // What the scenes around set before the battle and the reset keeps.
  const int32_t waveRow = Battle.WaveRow, waveIndex = Battle.WaveIndex;
  ResetBattleState();
  Battle.WaveRow = waveRow;
  Battle.WaveIndex = waveIndex;
  Battle.EncounterNumber = n;
  // A special encounter of the field: a navi-type win raises the special's progress counter.
  Battle.SpecialEncounter = specialEncounter;
  Battle.GaugeRate = 1;
  Battle.MultiDeleteCount = 1;
  Battle.RedrawAvailable = Skills.SkillCounts[kSkillRedraw] > 0 ? 1 : 0;
  Battle.NextChipIndex = -1;

  // The reset left BattleKind at 0, and a later wave keeps that 0 whatever its encounter number.
  if (waveIndex == 0) Battle.BattleKind = KindOf(n);
  // Escape stays possible only for a kind 0 first wave outside ranking and scripted battles.
  // Otherwise the music follows the kind: kind 8 plays 9, while a later wave with kind 0 still
  // plays 1.
  if (Battle.BattleKind == 0 && RankingSeries.RankingBattle == 0 && waveIndex == 0 &&
      BattleEnvironment.ScriptedMarker < 0) {
    Battle.Music = 1;
  } else {
    Battle.NoEscape = 1;
    Battle.Music = Battle.BattleKind + 1;
  }
  PlayMusic(Battle.Music);

  BattleField.Background = BattleEnvironment.FromPlace ? std::array<int32_t, 3>{155, 255, 210}
                                                       : BattleEnvironment.AreaColour;
  BattleField.SavedBackground = BattleField.Background;
  BattleField.RepaintAll = true;
  for (int32_t i = 0; i < kPanelCount; ++i) {
    PanelRecord& p = BattleField.Panels[size_t(i)];
    const int32_t v = spec.Nibbles[size_t(i)];
    p.Status = p.ShownStatus = NibbleStatus(v);
    // A hazard from the layout starts with its own 250 frames, not the 300 of kHazardFrames.
    if (v == 4) p.HazardTimer = kLayoutHazardFrames;
    p.Repaint = true;
  }

  FolderRecord& folder =
      Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, kFolderRecordCount - 1))];
  // The whole folder counts as undrawn again, so the flags and the count have to be reset
  // together.
  folder.Drawn.fill(0);
  folder.Undrawn = kFolderSize;
  Battle.Hand.fill(-1);

  // The pools were cleared by the reset; the layout's field objects go on the field only now,
  // so that the clearing does not wipe them. Later panels win a slot named twice.
  for (int32_t i = 0; i < kPanelCount; ++i) {
    // The panel index runs row by row: panel 10 is column 4, row 1.
    const auto [slot, kind] = NibbleObject(spec.Nibbles[size_t(i)]);
    if (slot >= 0) InitFieldObject(slot, kind, i % kGridColumns, i / kGridColumns, 0);
  }

  // Chip record 0 with a blank name fills the queue, its sixth record included, and the
  // announcement records, so none of them starts as an empty default record.
  ChipDataRecord buster = BootTables.ChipData[0];
  buster.Name.clear();
  Battle.ChipQueue.fill(buster);
  Battle.AnnounceChips.fill(buster);

  Navi.HP = Player.HP;
  Navi.MaxHP = Player.MaxHP;
  Navi.Element = BattleEnvironment.NaviElement;
  Navi.AttackLevel = std::clamp(Skills.AttackLevel, 1, 5);
  Navi.ChargeLevel = std::clamp(Skills.ChargeLevel, 1, 5);
  Navi.RapidLevel = 1;
  Navi.Floating = Skills.SkillCounts[kSkillFloat] > 0;
  // Has to agree with the column and row of 1 that the reset gives the navi.
  PanelAt(1, 1).Occupant = kOccupantNavi;

  if (Skills.SkillCounts[kSkillBarrier] > 0) {
    SpawnAttack(FreeAttackSlot(), kChipBarrier, 1, 1, 1, kOwnerNavi);
  }

  // Viruses keep their encounter slot even when an earlier one is empty, since panel occupants and
  // the reward refer to slot numbers.
  for (int32_t s = 0; s < kVirusSlots; ++s) {
    const EncounterSpec::Slot& v = spec.Viruses[size_t(s)];
    if (v.Present) InitVirus(s, v.Kind, v.Column, v.Row, v.Level);
  }

  std::vector<int32_t> live;
  for (const VirusRecord& v : Viruses.Slots) {
    if (v.Alive) live.push_back(v.Slot);
  }
  // The draw picks a place in the list, not a slot: with slots 0 and 2 alive, a pick of 1 means
  // slot 2. A negative pick leaves the battle without a reward virus.
  const int32_t pick = RandomBelow(int32_t(live.size()));
  Battle.RewardVirus = pick < 0 ? -1 : live[size_t(pick)];
  if (Battle.RewardVirus >= 0) {
    const VirusRecord& r = Viruses.Slots[size_t(Battle.RewardVirus)];
    Battle.RewardKind = r.Kind;
    Battle.RewardLevel = r.Level;
    Battle.RewardEntries = r.RewardEntries;
  }
  // Every slot rolls for a Skorlet, an empty one too (its HP and money are 0), so that the
  // draws after the set-up come in the same order whatever the encounter holds.
  for (VirusRecord& v : Viruses.Slots) {
    // Doubled before it is added, so the total and the virus's own record both carry the doubled
    // value.
    if (Skills.SkillCounts[kSkillDoubleMoney] > 0) v.MoneyValue *= 2;
    Battle.RewardVarnos += v.MoneyValue;
    // An empty slot needs a roll of 71 or more; a virus with 100 HP adds 10 and needs only 61.
    if (v.HP / 10 + RandomBelow(80) > 70) ++Battle.RewardSkorlets;
  }

  Battle.HandSize = ProgramHandSize();
  if (folder.RegularFlag != 0) Battle.RegularChipPending = 1;
  // When a battle follows another, GameMode is already the battle's, so the place it came from is
  // read from ReturnMode.
  const int32_t returnMode = Scene.GameMode == kModeBattle ? Scene.ReturnMode : Scene.GameMode;
  if (returnMode == kModeField && Player.CurrentArea >= 54 && Player.CurrentArea <= 57) {
    // Taken off after the cap of ten, so the largest hand in these areas is 8 and the plain hand
    // of 5 becomes 3.
    Battle.HandSize -= 2;
  }
  // Skipped when already in battle, or ReturnMode would name the battle itself and the earlier
  // mode would be lost.
  if (Scene.GameMode != kModeBattle) Scene.ReturnMode = Scene.GameMode;
  Scene.GameMode = kModeBattle;
  return true;
}

}  // namespace vyr
