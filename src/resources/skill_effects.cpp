// Skill counts, derived values, the folder check, HP Memory and the encounter threshold.
#include "resources/skill_effects.h"

#include <algorithm>

#include "resources/scene_state.h"
#include "runtime/random.h"

namespace vyr {

// Turns the equipped skills into counts per item kind, and those into buster levels, folder limits
// and a maximum-HP bonus. RefreshSkillEffects undoes the previous effects on Player.MaxHP with the
// old counts in Skills, recounts, applies the new effects, then checks the owned folders against
// the new limits. Between calls Player.MaxHP holds the modified value, so Skills must stay the
// record that produced it.
SkillEffectsRecord Skills;

// With the counts zeroed, a mode 1 refresh takes nothing off, so Player.MaxHP must be free of
// bonus and halving by then.
void ResetSkillEffects() {
  Skills = SkillEffectsRecord{};
}

int32_t SkillHpBonus() {
  int32_t bonus = 0;
  for (int32_t k = kSkillHpFirst; k <= kSkillHpLast; ++k) {
    bonus += BootTables.ItemNames[k].Amount * Skills.SkillCounts[k];
  }
  return bonus;
}

int32_t ChipNumberOfEntry(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryTableSize) return 0;
  // The number is bits 8..15 of the table word: 0x7D00 gives 125, the first mega chip.
  return Chips.ChipEntryTable[entry] >> 8 & 0xFF;
}

namespace {

// Adds to the counts without clearing them, so the caller resets Skills first. A skill equipped
// twice counts twice.
void CountEquippedSkills() {
  const int32_t count = std::clamp(Items.EquippedCount, 0, kSkillSlotCount);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = Items.EquippedSkills[i];
    if (index < 0 || index >= kItemTableSize) continue;
    const int32_t kind = Items.ItemTable[index] & 0xFF;
    if (kind < kItemKindCount) ++Skills.SkillCounts[kind];
  }
}

}  // namespace

// Every chip number an entry can name is cleared, so none keeps a count from an earlier check.
int32_t CheckFolder(FolderRecord& folder) {
  folder.MegaCount = 0;
  folder.GigaCount = 0;
  folder.CopyCount.fill(0);
  int32_t mega = 0, giga = 0;
  for (int32_t j = 0; j < kFolderSize; ++j) {
    const int32_t n = ChipNumberOfEntry(folder.Entries[j]);
    const int32_t copies = folder.CopyCount[n];
    folder.CopyCount[n] = copies + 1;
    // Each class counter is stored before the tests, so it includes the offending chip: with a
    // limit of 5, a sixth different mega chip leaves MegaCount at 6. Duplicates are tested before
    // the limit.
    if (n >= kFirstGigaChip) {
      folder.GigaCount = giga + 1;
      if (copies > 0) return kFolderSecondGiga;
      if (giga >= Skills.GigaLimit) return kFolderTooManyGiga;
      ++giga;
    } else if (n >= kFirstMegaChip) {
      folder.MegaCount = mega + 1;
      if (copies > 0) return kFolderSecondMega;
      if (mega >= Skills.MegaLimit) return kFolderTooManyMega;
      ++mega;
    } else if (n != 0 && copies > 3) {
      return kFolderFifthCopy;
    }
  }
  return kFolderOk;
}

int32_t RefreshSkillEffects(int32_t mode) {
  if (mode != 2) {
    // Reverses the order used below, which halves first and adds the bonus last: base 500 with
    // kind 22 and a bonus of 100 is held as 350, and (350 - 100) * 2 restores 500.
    Player.MaxHP -= SkillHpBonus();
    if (Skills.SkillCounts[kSkillHalfHp] != 0) Player.MaxHP *= 2;
  }
  Skills = SkillEffectsRecord{};
  if (mode != 0) {
    CountEquippedSkills();
    auto& counts = Skills.SkillCounts;
    const int32_t levelBase = counts[kSkillLevelsPlus3] != 0 ? 4 : 1;
    int32_t megaBase = 5;
    if (counts[kSkillHalfHp] != 0) {
      counts[kSkillHandPlus1] += 1;
      counts[kSkillBarrier] = 1;
      counts[kSkillGuardSet] = 1;
      // Never below 1: the maximum divides the HP bar. Only a damaged save holds a maximum of
      // 1, and a maximum of 1 saves as 2, which halves back to 1.
      Player.MaxHP = std::max(1, Player.MaxHP / 2);
      counts[kSkillNoFlinch] = counts[kSkillFloat] = counts[kSkillSurvive] = 1;
      megaBase = 6;
    } else if (counts[kSkillGuardSet] != 0) {
      counts[kSkillNoFlinch] = counts[kSkillFloat] = counts[kSkillSurvive] = 1;
    }
    Skills.MegaLimit = megaBase + counts[kSkillMegaPlus1] + 2 * counts[kSkillMegaPlus2];
    Skills.GigaLimit = 1 + counts[kSkillGigaPlus1];
    // Kind 20 starts the levels at 4, so two attack skills reach 6 and are cut to 5 below.
    Skills.AttackLevel = levelBase + counts[kSkillAttackPlus];
    Skills.ChargeLevel = levelBase + counts[kSkillChargePlus];
    if (counts[kSkillAttackMax] != 0) Skills.AttackLevel = 5;
    if (counts[kSkillChargeMax] != 0) Skills.ChargeLevel = 5;
    Skills.AttackLevel = std::min(Skills.AttackLevel, 5);
    Skills.ChargeLevel = std::min(Skills.ChargeLevel, 5);
    Player.MaxHP += SkillHpBonus();
  }
  if (Scene.ReturnMode == kModeField) {
    Player.HP = std::min(Player.HP, Player.MaxHP);
  } else {
    Player.HP = Player.MaxHP;
  }
  const int32_t folders = std::clamp(Chips.FoldersOwned, 0, kFolderRecordCount);
  for (int32_t f = 0; f < folders; ++f) {
    const int32_t result = CheckFolder(Chips.Folder[f]);
    // Folders after the first failing one keep their old counters.
    if (result != kFolderOk) return result;
  }
  return kFolderOk;
}

void AddHpMemory() {
  const bool halved = Skills.SkillCounts[kSkillHalfHp] != 0;
  int32_t base = Player.MaxHP - SkillHpBonus();
  if (halved) base *= 2;
  // With kind 22 the maximum is held halved, so 10 here is worth 20 on the base.
  const int32_t step = base <= 980 ? (halved ? 10 : 20) : 0;
  Player.MaxHP = std::min(Player.MaxHP + step, kMaxHpLimit);
  // The HP follows the maximum but never passes it.
  Player.HP = std::min(Player.HP + step, Player.MaxHP);
}

void DrawEncounterThreshold() {
  const int32_t p = RandomBelow(100);
  int32_t d;
  if (p < 80) {
    d = 400 + RandomBelow(400);
  } else if (p < 88) {
    d = 200 + RandomBelow(200);
  } else if (p < 96) {
    d = 800 + RandomBelow(200);
  } else if (p < 98) {
    d = 1200 + RandomBelow(400);
  } else {
    d = 100 + RandomBelow(200);
  }
  const int32_t factor = World.EncounterFactor & 0xFF;
  int32_t t = d * factor / 10;
  // The second skill works on the already raised value: t = 500 with one of each becomes 850, then
  // 850 - 141 = 709.
  t = t + (7 * Skills.SkillCounts[kSkillFewerBattles] * t) / 10;
  World.EncounterThreshold = t - (Skills.SkillCounts[kSkillMoreBattles] * t) / 6;
  World.StepsWalked = 0;
}

}  // namespace vyr
