// Equipping and taking off skills. A skill of cost c occupies c capacity cells, each naming its
// slot and item (256 * slot number + item index); the cost totals count cells by variant.
#include "menu/navi_skills.h"

#include <algorithm>

#include "resources/game_state.h"
#include "resources/skill_effects.h"

namespace vyr {
namespace {

constexpr int32_t kCellSlotShift = 8;

int32_t ItemCount(int32_t index) {
  return Items.ItemTable[size_t(index)] >> 16 & 0xFF;
}

bool ValidItem(int32_t index) {
  return index >= 0 && index < kItemCount;
}

}  // namespace

int32_t SkillCost(int32_t index) {
  if (!ValidItem(index)) return 0;
  const int32_t kind = Items.ItemTable[size_t(index)] & 0xFF;
  if (kind >= kItemKindCount) return 0;
  return BootTables.ItemNames[size_t(kind)].Cost;
}

std::vector<int32_t> OwnedSkills() {
  std::vector<int32_t> list;
  for (int32_t index = 0; index < kItemCount; ++index) {
    if (ItemCount(index) > 0 && SkillCost(index) > 0) list.push_back(index);
  }
  return list;
}

int32_t EquippedCopies(int32_t index) {
  const int32_t n = std::clamp(Items.EquippedCount, 0, kSkillSlotCount);
  return int32_t(std::count(Items.EquippedSkills.begin(), Items.EquippedSkills.begin() + n, index));
}

int32_t EquipSkill(int32_t index) {
  const int32_t cost = SkillCost(index);
  if (cost <= 0 || EquippedCopies(index) >= ItemCount(index)) return -1;
  if (Items.EquippedCount < 0 || Items.EquippedCount >= kSkillSlotCount) return -1;
  const int32_t capacity = std::min(Items.SkillCapacity, kSkillSlotCount);
  if (Items.UsedCapacity + cost > capacity) return -1;
  const auto free = std::find(Items.SkillSlotFlags.begin(), Items.SkillSlotFlags.end(), 0);
  if (free == Items.SkillSlotFlags.end()) return -1;
  const int32_t freeCells =
      int32_t(std::count(Items.SkillCells.begin(), Items.SkillCells.end(), 0));
  if (freeCells < cost) return -1;
  const int32_t slot = int32_t(free - Items.SkillSlotFlags.begin());
  *free = 1;
  int32_t placed = 0;
  for (int32_t& cell : Items.SkillCells) {
    if (placed == cost) break;
    if (cell != 0) continue;
    cell = (slot + 1) << kCellSlotShift | index;
    ++placed;
  }
  Items.SkillCostTotals[size_t(index % kSkillVariantCount)] += cost;
  Items.UsedCapacity += cost;
  Items.EquippedSkills[size_t(Items.EquippedCount++)] = index;
  return slot;
}

bool UnequipSkill(int32_t position) {
  if (position < 0 || position >= std::clamp(Items.EquippedCount, 0, kSkillSlotCount)) {
    return false;
  }
  const int32_t index = Items.EquippedSkills[size_t(position)];
  // Copies of one item are alike, so the last slot holding this item is the one freed.
  int32_t slot = -1;
  for (int32_t cell : Items.SkillCells) {
    if (cell != 0 && (cell & 0xFF) == index) slot = std::max(slot, cell >> kCellSlotShift);
  }
  if (slot > 0) {
    int32_t freed = 0;
    for (int32_t& cell : Items.SkillCells) {
      if (cell != 0 && cell >> kCellSlotShift == slot) {
        cell = 0;
        ++freed;
      }
    }
    Items.SkillSlotFlags[size_t(slot - 1)] = 0;
    int32_t& total = Items.SkillCostTotals[size_t(index % kSkillVariantCount)];
    total = std::max(total - freed, 0);
    Items.UsedCapacity = std::max(Items.UsedCapacity - freed, 0);
  }
  std::copy(Items.EquippedSkills.begin() + position + 1,
            Items.EquippedSkills.begin() + Items.EquippedCount,
            Items.EquippedSkills.begin() + position);
  Items.EquippedSkills[size_t(--Items.EquippedCount)] = 0;
  return true;
}

int32_t RefreshSkillsKeepingHp() {
  const int32_t hp = Player.HP;
  const int32_t result = RefreshSkillEffects(1);
  // A skill that raised the maximum may have gone: the HP never stays above the maximum.
  Player.HP = std::min(hp, Player.MaxHP);
  return result;
}

}  // namespace vyr
