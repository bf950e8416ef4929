// Naming and giving goods by kind.
#include "world/goods.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "resources/game_state.h"
#include "scripts/scripts.h"
#include "resources/skill_effects.h"

namespace vyr {

namespace {

// Turns a kind and a value into a display name or into a change of the player, chip and item
// records. The kind decides what the value means: a table entry for chips and items, an amount for
// money and memory, nothing for the rest. Amounts go through AddSaturating, which adds in 64 bits
// and clamps, so 2147483600 + 100 stops at 2147483647 and 50 - 80 gives 0.
int32_t AddSaturating(int32_t value, int32_t amount) {
  int64_t v = int64_t(value) + amount;
  return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// Adds one to the count field (bits 16..23) of a table word unless it is at the limit.
bool RaiseCount(int32_t& word) {
  int32_t count = word >> 16 & 0xFF;
  if (count >= kGoodsLimit) return false;
  // Replaces the count and keeps the other bits: 0x00050012 becomes 0x00060012. The limit of 99
  // keeps the sum from carrying into bit 24.
  word = (word & ~0xFF0000) | (count + 1) << 16;
  return true;
}

}  // namespace

std::string NameOfGoods(int32_t kind, int32_t value) {
  switch (kind) {
    case kGoodsChip:
      return ChipNameAndCode(value);
    case kGoodsVarnos:
      return fmt::format("{} Varnos", value);
    case kGoodsSkorlets:
      return fmt::format("{} Skorlets", value);
    case kGoodsItem:
      if (value < 0 || value >= kItemCount) return std::string();
      // Each run of kSkillVariantCount consecutive entries shares one name, so the division drops
      // the variant.
      return BootTables.ItemNames[size_t(value / kSkillVariantCount)].Name;
    case kGoodsFullEnergy:
      return "FullEnergy";
    case kGoodsMemory:
      return fmt::format("MemUP{}", value);
    case kGoodsHpMemory:
      return "HP Memory";
    case kGoodsSkillSlots:
      return "SkillSlot+3";
    default:
      return std::string();
  }
}

bool GiveGoods(int32_t kind, int32_t value) {
  switch (kind) {
    case kGoodsChip:
      if (value <= 0 || value >= kChipEntryCount) return false;
      // A chip's count sits in bits 16..23, as an item's does.
      if ((Chips.ChipEntryTable[size_t(value)] >> 16 & 0xFF) >= kGoodsLimit) return false;
      return GiveChip(value, false);
    case kGoodsVarnos:
      Player.Varnos = AddSaturating(Player.Varnos, value);
      return true;
    case kGoodsSkorlets:
      Player.Skorlets = AddSaturating(Player.Skorlets, value);
      return true;
    case kGoodsItem:
      if (value < 0 || value >= kItemCount) return false;
      if (!RaiseCount(Items.ItemTable[size_t(value)])) return false;
      RebuildOwnedItems();
      return true;
    case kGoodsFullEnergy:
      if (Player.FullEnergy >= kFullEnergyLimit) return false;
      ++Player.FullEnergy;
      return true;
    case kGoodsMemory:
      Player.NaviMemory = AddSaturating(Player.NaviMemory, value);
      return true;
    case kGoodsHpMemory:
      AddHpMemory();
      return true;
    case kGoodsSkillSlots:
      // Close to the cap, fewer than three slots are added.
      Items.SkillCapacity = std::min(Items.SkillCapacity + 3, kSkillSlotCount);
      return true;
    default:
      return false;
  }
}

}  // namespace vyr
