// The trading tables from named fields: the eight shops' stock and goods (segment 34), the
// chip shop's price list (segment 16) and the chip trader's three reward tables (segment 17).
#include <fmt/format.h>

#include "build.h"

namespace pack {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr int kShops = 8;
constexpr int kSlots = 12;
constexpr int kChipShopGoods = 175;
constexpr int kRewardTables = 3;
constexpr int kRewardEntries = 283;

void PutWord(Bytes& out, size_t at, uint32_t w) {
  out[at] = uint8_t(w >> 24);
  out[at + 1] = uint8_t(w >> 16);
  out[at + 2] = uint8_t(w >> 8);
  out[at + 3] = uint8_t(w);
}

int64_t Field(const json& v, const char* key, int64_t low, int64_t high, const std::string& where) {
  const int64_t x = v.value(key, int64_t(0));
  if (x < low || x > high) throw PackError(fmt::format("{}.{}: {}..{}", where, key, low, high));
  return x;
}

// {"shops": [{"goods": [{"kind", "value", "price", "stock"}, ...]}, ...]}: 96 stock bytes
// (twelve signed counts per shop), then twelve goods words per shop (kind in bits 0..3, value
// in bits 4..13, price in bits 14..29).
Bytes ShopGoods(const json& value, const fs::path&, const std::string& where) {
  const json& shops = value.value("shops", json::array());
  if (!shops.is_array() || shops.size() > kShops) {
    throw PackError(where + ".shops: a list of up to 8 shops");
  }
  Bytes out(size_t(kShops * kSlots + kShops * kSlots * 4), 0);
  for (size_t s = 0; s < shops.size(); ++s) {
    const json& goods = shops[s].value("goods", json::array());
    if (!goods.is_array() || goods.size() > kSlots) {
      throw PackError(fmt::format("{}.shops[{}].goods: up to 12 goods", where, s));
    }
    for (size_t g = 0; g < goods.size(); ++g) {
      const std::string at = fmt::format("{}.shops[{}].goods[{}]", where, s, g);
      const int64_t kind = Field(goods[g], "kind", 0, 7, at);
      const int64_t v = Field(goods[g], "value", 0, 0x3FF, at);
      const int64_t price = Field(goods[g], "price", 0, 0xFFFF, at);
      const int64_t stock = Field(goods[g], "stock", -128, 127, at);
      out[s * kSlots + g] = uint8_t(int8_t(stock));
      PutWord(out, size_t(kShops * kSlots) + 4 * (s * kSlots + g),
              uint32_t(kind | v << 4 | price << 14));
    }
  }
  return out;
}

// [{"price", "entry"}, ...]: goods j of the chip shop, listed once chip j + 2 has been seen.
Bytes ChipShop(const json& value, const fs::path&, const std::string& where) {
  if (!value.is_array() || value.size() > kChipShopGoods) {
    throw PackError(where + ": a list of up to 175 {\"price\", \"entry\"}");
  }
  Bytes out(size_t(kChipShopGoods * 4), 0);
  for (size_t j = 0; j < value.size(); ++j) {
    const std::string at = fmt::format("{}[{}]", where, j);
    const int64_t price = Field(value[j], "price", 0, 0xFFFF, at);
    const int64_t entry = Field(value[j], "entry", 0, 0xFFFF, at);
    out[4 * j] = uint8_t(price >> 8);
    out[4 * j + 1] = uint8_t(price);
    out[4 * j + 2] = uint8_t(entry >> 8);
    out[4 * j + 3] = uint8_t(entry);
  }
  return out;
}

// [[entry, ...], [...], [...]]: the trader's reward tables of 283 chip-code entries each.
Bytes RewardTables(const json& value, const fs::path&, const std::string& where) {
  if (!value.is_array() || value.size() > kRewardTables) {
    throw PackError(where + ": a list of up to 3 reward tables");
  }
  Bytes out(size_t(kRewardTables * kRewardEntries * 4), 0);
  for (size_t t = 0; t < value.size(); ++t) {
    if (!value[t].is_array() || value[t].size() > kRewardEntries) {
      throw PackError(fmt::format("{}[{}]: up to 283 chip-code entries", where, t));
    }
    for (size_t k = 0; k < value[t].size(); ++k) {
      const int64_t entry = value[t][k].get<int64_t>();
      if (entry < 0 || entry > 0xFFFF) {
        throw PackError(fmt::format("{}[{}][{}]: an entry 0..65535", where, t, k));
      }
      PutWord(out, 4 * (t * kRewardEntries + k), uint32_t(entry));
    }
  }
  return out;
}

const bool kRegistered = [] {
  RegisterGenerator("shop_goods", ShopGoods);
  RegisterGenerator("chip_shop", ChipShop);
  RegisterGenerator("reward_tables", RewardTables);
  return true;
}();

}  // namespace
}  // namespace pack
