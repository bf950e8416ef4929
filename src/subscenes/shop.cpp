// The shop: goods and stock of a numbered shop, bought for Varnos or Skorlets.
#include "subscenes/shop.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "world/goods.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "subscenes/subscenes.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/byte_order.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

// Loads a shop's goods from the data segments, lists those on sale and carries a purchase from the
// question to the closing notice. OpenShop fills the shared Shop record and has to run before
// ShopStep, which draws the list each frame and passes the keys to BrowseKeys or DialogKeys
// according to Shop.SubState. Shop.Visible holds indices into Shop.Goods, and Shop.Chosen is such
// an index too, not a row number. Stock that can run out is kept in World.ShopStock, so it
// outlasts the Shop record.
constexpr int32_t kShopSegment = 34;
constexpr int32_t kChipShopSegment = 16;
constexpr int32_t kStockBytes = kShopCount * kShopSlots;  // 96, before the goods lists
constexpr int32_t kGoodsListBytes = kShopSlots * 4;
constexpr int32_t kChipShopGoods = 175;
constexpr int32_t kFirstSkorletShop = 6;
constexpr int32_t kFirstChipShop = 8;
constexpr int32_t kLastingStock = 100;  // stock from here on never runs out
constexpr int32_t kShopCanvas = 1;      // the field keeps its map in canvases 2..10
constexpr int32_t kShopPortrait = 9;

// ShopStep copies these values into Scene.DialogueState, so the numbers matter outside this enum.
enum SubState : int32_t {
  kBrowsing = 0,
  kBuyQuestion = 1,
  kBought = 2,
  kNoMoney = 3,
  kCannotHold = 4,
  kChipShopNotice = 5,
  kChipShopHandOver = 6,
};

// Shops 0 to 5 are type 0, shops 6 and 7 are type 1, and 8 upwards are type 2.
int32_t TypeOfShop(int32_t shop) {
  if (shop >= kFirstChipShop) return 2;
  return shop >= kFirstSkorletShop ? 1 : 0;
}

// The stock table starts from the segment's counts the first time any shop opens.
void LoadStockOnce() {
  // One nonzero count anywhere means the table is already filled; loading it again would undo
  // earlier purchases.
  for (const auto& shop : World.ShopStock) {
    for (int32_t count : shop) {
      if (count != 0) return;
    }
  }
  const std::vector<uint8_t>& segment = Store.DataSegments[kShopSegment];
  for (int32_t k = 0; k < kStockBytes && k < int32_t(segment.size()); ++k) {
    World.ShopStock[size_t(k / kShopSlots)][size_t(k % kShopSlots)] = int8_t(segment[size_t(k)]);
  }
}

void LoadGoods(int32_t shop) {
  Shop.Goods.clear();
  if (Shop.Type == 2) {
    const std::vector<uint8_t>& segment = Store.DataSegments[kChipShopSegment];
    for (int32_t j = 0; j < kChipShopGoods; ++j) {
      ShopGoods g;
      g.Kind = kGoodsChip;
      // Each chip takes four bytes, a 16-bit price and then a 16-bit value: goods 3 has its price
      // at byte 12 and its value at byte 14.
      g.Price = int32_t(ReadBE16At(segment, size_t(4 * j)));
      g.Value = int32_t(ReadBE16At(segment, size_t(4 * j + 2)));
      g.Stock = kLastingStock;
      Shop.Goods.push_back(g);
    }
    return;
  }
  const std::vector<uint8_t>& segment = Store.DataSegments[kShopSegment];
  for (int32_t slot = 0; slot < kShopSlots; ++slot) {
    const uint32_t word =
        ReadBE32At(segment, size_t(kStockBytes + kGoodsListBytes * shop + 4 * slot));
    ShopGoods g;
    // The word packs the kind in bits 0 to 3, the value in bits 4 to 13 and the price in bits 14
    // to 29. For example, 8192594 gives kind 2, value 37 and price 500.
    g.Kind = int32_t(word & 0xF);
    g.Value = int32_t(word >> 4 & 0x3FF);
    g.Price = int32_t(word >> 14 & 0xFFFF);
    // A zero word is an empty slot. It is still pushed, with no stock, so that an index into Goods
    // stays equal to the slot number Buy uses in World.ShopStock.
    g.Stock = word == 0 ? 0 : World.ShopStock[size_t(shop)][size_t(slot)];
    Shop.Goods.push_back(g);
  }
}

bool Listed(int32_t index) {
  if (Shop.Type != 2) return Shop.Goods[size_t(index)].Stock > 0;
  // Goods 0 is checked against library chip 2, goods 1 against chip 3, and so on.
  const int32_t chip = index + 2;
  return chip < kChipNumberCount && Chips.LibrarySeen[size_t(chip)] != 0 &&
         Shop.Goods[size_t(index)].Value > 0 && Shop.Goods[size_t(index)].Value < kChipEntryCount;
}

void RebuildVisible() {
  Shop.Visible.clear();
  for (int32_t k = 0; k < int32_t(Shop.Goods.size()); ++k) {
    if (Listed(k)) Shop.Visible.push_back(k);
  }
  KeepInsideList(Shop.List, int32_t(Shop.Visible.size()));
}

void PaintFrame() {
  Graphics& canvas = CanvasGraphics[kShopCanvas];
  canvas.colour() = 0xFF000000;
  canvas.FillRect(0, 0, 240, 240);
  canvas.colour() = 0xFF8A5A30;
  canvas.FillRect(4, 4, 232, 124);
  canvas.colour() = 0xFF2A1A10;
  canvas.FillRect(8, 8, 224, 116);
  canvas.colour() = 0xFF8A5A30;
  canvas.FillRect(4, 130, 232, 26);
}

// Null when nothing is listed. The pointer leads into Shop.Goods, so it must not be kept across
// LoadGoods.
const ShopGoods* Selected() {
  if (Shop.Visible.empty()) return nullptr;
  const int32_t row = std::clamp(Shop.List.Cursor, 0, int32_t(Shop.Visible.size()) - 1);
  return &Shop.Goods[size_t(Shop.Visible[size_t(row)])];
}

// Returns a reference so that Buy can charge and refund through it. The chip shop, type 2, takes
// Varnos.
int32_t& Money() {
  return Shop.Type == 1 ? Player.Skorlets : Player.Varnos;
}

const char* Currency() {
  return Shop.Type == 1 ? "S" : "V";
}

// The number shown under the list: a chip's power, or an item's value.
std::optional<int32_t> GoodsNumber(const ShopGoods& g) {
  if (g.Kind == kGoodsChip && g.Value > 0 && g.Value < kChipEntryCount) {
    const ChipDataRecord& chip = BootTables.ChipData[size_t(ChipNumberOfEntry(g.Value))];
    if (chip.Attack >= 1 && chip.Class < 4) return chip.Attack;
  }
  if (g.Kind == kGoodsItem && g.Value >= 0 && g.Value < kItemCount) {
    // Item values count variants, so the division finds the item: values 0 to kSkillVariantCount -
    // 1 share record 0.
    return BootTables.ItemNames[size_t(g.Value / kSkillVariantCount)].Value;
  }
  return std::nullopt;
}

// The selected goods' description, while the list is not scrolling fast.
void FetchDescription(const ShopGoods& g) {
  switch (g.Kind) {
    case kGoodsChip:
      if (g.Value > 0 && g.Value < kChipEntryCount) {
        const auto& chip = BootTables.ChipData[size_t(ChipNumberOfEntry(g.Value))];
        FetchMessage(chip.DescriptionMessage, std::nullopt, kChipDescriptions);
      }
      return;
    case kGoodsItem:
      FetchMessage(g.Value / kSkillVariantCount, std::nullopt, kItemDescriptions);
      return;
    case kGoodsFullEnergy:
      FetchMessage(111, std::nullopt, kSystemMessages);
      return;
    case kGoodsHpMemory:
      FetchMessage(110, std::nullopt, kSystemMessages);
      return;
    default:
      Messages.MessageLines = {};
      Messages.LastMessageNumber = -1;
      return;
  }
}

void DrawList() {
  ScreenGraphics.DrawImage(Canvases[kShopCanvas], 0, 0);
  for (int32_t row = 0; row < kListRows; ++row) {
    const int32_t k = Shop.List.Page + row;
    if (k >= int32_t(Shop.Visible.size())) break;
    const ShopGoods& g = Shop.Goods[size_t(Shop.Visible[size_t(k)])];
    const int32_t y = 23 + 16 * row;
    ScreenGraphics.colour() = 0xFFFFFFFF;
    DrawStringBottom(NameOfGoods(g.Kind, g.Value), 28, y);
    const std::string price = fmt::format("{}{}", g.Price, Currency());
    DrawStringBottom(price, 222 - TextWidth(price), y);
  }
  DrawScrollBar(Shop.List, int32_t(Shop.Visible.size()), 228, 10, 110);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  DrawStringBottom(fmt::format("{}{}", Money(), Currency()), 150, 151);
  const ShopGoods* g = Selected();
  if (g == nullptr) return;
  if (const auto number = GoodsNumber(*g)) DrawStringBottom(fmt::format("{}", *number), 50, 137);
  if (Shop.SubState == kBrowsing) {
    // The arrow sits 14 pixels above the row's text line: cursor 9 with page 5 is row 4, so y is
    // 23 + 64 - 14 = 73.
    DrawListArrow(12, 23 + 16 * (Shop.List.Cursor - Shop.List.Page) - 14);
  }
}

void Notice(int32_t subState, int32_t message, std::optional<std::string> argument = {}) {
  Shop.SubState = subState;
  Scene.ChoiceMode = 0;
  FetchMessage(message, argument, kSystemMessages);
}

void Buy() {
  const ShopGoods& g = Shop.Goods[size_t(Shop.Chosen)];
  const int32_t kept = Money();
  if (kept < g.Price) return Notice(kNoMoney, Shop.Type == 1 ? 109 : 104);
  // The price is taken before the goods are given and put back in full if GiveGoods refuses them.
  Money() = kept - g.Price;
  if (!GiveGoods(g.Kind, g.Value)) {
    Money() = kept;
    return Notice(kCannotHold, 112);
  }
  // The chip has been given by now. Its two notices come first, and DialogKeys announces it after
  // them.
  if (Shop.Type == 2) return Notice(kChipShopNotice, 102);
  ShopGoods& slot = Shop.Goods[size_t(Shop.Chosen)];
  if (slot.Stock < kLastingStock) {
    slot.Stock -= 1;
    // LoadGoods reads the stock from World at each opening, so the new count has to be stored
    // there as well. A row that just sold out stays listed until DialogKeys calls RebuildVisible.
    World.ShopStock[size_t(Shop.Number)][size_t(Shop.Chosen)] = slot.Stock;
  }
  Notice(kBought, 0, NameOfGoods(g.Kind, g.Value));
  PlaySoundEffect(kSoundReceived);
}

void Leave() {
  Shop.SubState = kBrowsing;
  Scene.ChoiceMode = 0;
  Scene.DialogueState = 0;
  ReturnFromSubScene();
}

void BrowseKeys() {
  const int32_t count = int32_t(Shop.Visible.size());
  ScrollList(Shop.List, count);
  const ShopGoods* g = Selected();
  // A held key brings Repeat to 5 on its fifth frame, when the list starts to run. The old
  // description then stays until the key is released and Repeat drops to 0.
  if (g != nullptr && Shop.List.Repeat < 5) FetchDescription(*g);
  if (g == nullptr) Messages.MessageLines = {};
  DrawMessageFrame();
  DrawMessage(2);
  if (TakeSubSceneKey(KEY_B)) return Leave();
  // With nothing listed (nothing seen yet, or sold out) there is nothing to buy.
  if (!TakeSubSceneKey(KEY_A) || g == nullptr) return;
  // Stored as an index into Goods, because rows shift when RebuildVisible drops a sold-out slot.
  Shop.Chosen = Shop.Visible[size_t(Shop.List.Cursor)];
  Shop.SubState = kBuyQuestion;
  Scene.ChoiceMode = 1;
  FetchMessage(100, NameOfGoods(g->Kind, g->Value), kSystemMessages);
}

void DialogKeys() {
  if (Scene.ChoiceMode != 0) {
    if (TakeSubSceneKey(KEY_LEFT)) Scene.ChoiceMode = 1;
    if (TakeSubSceneKey(KEY_RIGHT)) Scene.ChoiceMode = 2;
  }
  if (Shop.SubState == kChipShopNotice || Shop.SubState == kChipShopHandOver) {
    DrawPortrait(kShopPortrait);
  }
  DrawMessageFrame();
  const bool complete = DrawMessage(0);
  if (!TakeSubSceneKey(KEY_A)) return;
  // The first A on a message still being typed just completes it; another A is needed to answer or
  // go on.
  if (!complete) return RevealWholeMessage();
  switch (Shop.SubState) {
    case kBuyQuestion: {
      const bool yes = Scene.ChoiceMode == 1;
      Scene.ChoiceMode = 0;
      // Set before Buy, which replaces it with the state of its own notice. A "no" leaves the list
      // open.
      Shop.SubState = kBrowsing;
      if (yes) Buy();
      return;
    }
    case kBought:
      RebuildVisible();
      Shop.SubState = kBrowsing;
      return;
    case kChipShopNotice:
      return Notice(kChipShopHandOver, 103);
    case kChipShopHandOver: {
      const ShopGoods& g = Shop.Goods[size_t(Shop.Chosen)];
      Notice(kBought, 0, NameOfGoods(g.Kind, g.Value));
      PlaySoundEffect(kSoundReceived);
      return;
    }
    default:
      // Having too little money or no room changes no stock, so the list needs no rebuild.
      Shop.SubState = kBrowsing;
      return;
  }
}

}  // namespace

void OpenShop(int32_t shop) {
  Shop.Number = std::max(shop, 0);
  Shop.Type = TypeOfShop(Shop.Number);
  // The order matters: LoadGoods needs Shop.Type and copies the counts LoadStockOnce provides, and
  // RebuildVisible needs the goods and the fresh cursor.
  LoadStockOnce();
  LoadGoods(Shop.Number);
  PaintFrame();
  Shop.List = ListCursor{};
  Shop.SubState = kBrowsing;
  Shop.Chosen = -1;
  RebuildVisible();
  Scene.SceneRequest = 4;
}

void ShopStep() {
  DrawList();
  if (Shop.SubState == kBrowsing) {
    BrowseKeys();
  } else {
    DialogKeys();
  }
  // Leave may have changed the mode during this frame, and another mode's DialogueState must not
  // be overwritten.
  if (Scene.GameMode == kModeShop) Scene.DialogueState = Shop.SubState;
}

}  // namespace vyr
