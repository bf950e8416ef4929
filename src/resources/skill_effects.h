// The navi's skills turned into numbers: counts per item kind and the values derived from them
// (buster levels, folder limits, the maximum-HP bonus), plus the folder check against them.
#pragma once

#include <array>
#include <cstdint>

#include "resources/game_state.h"

namespace vyr {

// Item kinds whose effect this module applies or that other code tests by count.
enum SkillKind : int32_t {
  kSkillHandPlus1 = 0,
  kSkillHandPlus2 = 1,
  kSkillMegaPlus1 = 2,
  kSkillMegaPlus2 = 3,
  kSkillGigaPlus1 = 4,
  kSkillNoFlinch = 5,
  kSkillBarrier = 6,
  kSkillFloat = 7,
  kSkillSurvive = 8,
  kSkillGuardSet = 9,
  kSkillFewerBattles = 10,
  kSkillRewardChip = 11,
  kSkillDoubleMoney = 12,
  kSkillMoreBattles = 13,
  kSkillSpecialEncounters = 14,
  kSkillRedraw = 15,
  kSkillAttackPlus = 16,
  kSkillChargePlus = 17,
  kSkillAttackMax = 18,
  kSkillChargeMax = 19,
  kSkillLevelsPlus3 = 20,
  kSkillNone = 21,
  kSkillHalfHp = 22,
  kSkillHpFirst = 23,
  kSkillHpLast = 28,
};

struct SkillEffectsRecord {
  // Equipped skills per item kind; kinds 5..9 may also be 1 as implied effects. Kept between
  // refreshes: the next refresh takes the old HP bonus off with them.
  std::array<int32_t, kItemKindCount> SkillCounts{};
  int32_t AttackLevel = 1;  // 1..5
  int32_t ChargeLevel = 1;  // 1..5
  int32_t MegaLimit = 5;
  int32_t GigaLimit = 1;
};
extern SkillEffectsRecord Skills;
void ResetSkillEffects();

// Folder-check results (the folder editor's placement errors).
enum FolderCheck : int32_t {
  kFolderOk = 0,
  kFolderFifthCopy = 1,
  kFolderSecondMega = 2,
  kFolderSecondGiga = 3,
  kFolderTooManyMega = 4,
  kFolderTooManyGiga = 5,
};

// Chip classes by chip number.
inline constexpr int32_t kFirstMegaChip = 125;
inline constexpr int32_t kFirstGigaChip = 177;

// Mode 0 takes every effect off, mode 1 recomputes them, mode 2 computes them after a load
// (the maximum HP in memory is then the saved base). Sets HP (kept in the field, else full),
// re-checks the owned folders and returns the first FolderCheck error, or 0.
int32_t RefreshSkillEffects(int32_t mode);

// Rebuilds one folder's class and copy counters against the current limits; stops at the
// first broken rule and returns it (a FolderCheck), or 0.
int32_t CheckFolder(FolderRecord& folder);

// The maximum-HP bonus of the current counts (kinds 23..28).
int32_t SkillHpBonus();

// The chip number of a ChipEntryTable index; an index outside the table names chip 0.
int32_t ChipNumberOfEntry(int32_t entry);

// One "HP Memory": +20 maximum HP (+10 with kind 22) while the base is 980 or less.
void AddHpMemory();

// A new steps-to-encounter threshold for the current area; the steps walked restart at 0.
void DrawEncounterThreshold();

}  // namespace vyr
