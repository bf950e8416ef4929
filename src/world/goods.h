// Rewards and goods by kind (a chip, money, an item, upgrades): their names as the game shows
// them and how they are given. Pick-ups, shops and battle results share these.
#pragma once

#include <cstdint>
#include <string>

namespace vyr {

enum GoodsKind : int32_t {
  kGoodsChip = 0,        // one chip of a chip-code entry
  kGoodsVarnos = 1,      // an amount of Varnos
  kGoodsSkorlets = 2,    // an amount of Skorlets
  kGoodsItem = 3,        // one item of an item-table entry
  kGoodsFullEnergy = 4,  // a full recovery item
  kGoodsMemory = 5,      // a memory upgrade of n
  kGoodsHpMemory = 6,    // a maximum HP upgrade
  kGoodsSkillSlots = 7,  // three more skill slots
};

// Chips and items are held up to this many copies.
inline constexpr int32_t kGoodsLimit = 99;
inline constexpr int32_t kFullEnergyLimit = 9;

// The name of goods of `kind` with `value` (chip-code entry, item-table entry or amount).
std::string NameOfGoods(int32_t kind, int32_t value);

// Gives the goods. False when they cannot be held (a chip or item already at the limit, a
// full-recovery stock already full, an entry outside its table): nothing then changes.
bool GiveGoods(int32_t kind, int32_t value);

}  // namespace vyr
