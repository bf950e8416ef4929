// The navi's skills: owned items with a skill cost, equipped into the twelve capacity cells.
#pragma once

#include <cstdint>
#include <vector>

namespace vyr {

inline constexpr int32_t kSkillCheckMessage = 138;  // a folder breaks the new limits

// The capacity one equipped copy of item-table entry `index` takes; 0 when it is no skill.
int32_t SkillCost(int32_t index);
// Owned items that are skills, as item-table indices in table order.
std::vector<int32_t> OwnedSkills();
// Equipped copies of item-table entry `index`.
int32_t EquippedCopies(int32_t index);

// Equips one copy of item-table entry `index` into the first free slot when its cost fits
// the capacity left and a copy is owned that is not yet equipped. Returns the slot (0-based),
// or -1 and changes nothing.
int32_t EquipSkill(int32_t index);
// Takes off the skill at `position` of the equipped list, frees its slot and cells and closes
// the gap in the list. False when there is no skill there.
bool UnequipSkill(int32_t position);

// The skill effects recomputed with the HP kept (at most the new maximum); the folder check's
// result.
int32_t RefreshSkillsKeepingHp();

}  // namespace vyr
