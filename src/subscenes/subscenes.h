// The state of the sub-scenes a place or a script opens (options, request board, shop, chip
// trader, item tuner) and the list behaviour they share: seven rows, auto-repeat scrolling and
// the scroll bar.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vyr {

inline constexpr int32_t kListRows = 7;
// Message tables the sub-scenes read.
inline constexpr uint32_t kSystemMessages = 3;
inline constexpr uint32_t kChipDescriptions = 4;
inline constexpr uint32_t kItemDescriptions = 5;
inline constexpr uint32_t kBoardMessages = 6;
inline constexpr uint32_t kServiceMessages = 10;
inline constexpr int32_t kSoundInsert = 12;    // a chip fed into the trader
inline constexpr int32_t kSoundReceived = 12;  // goods received
inline constexpr int32_t kSoundError = 13;     // nothing to act on
inline constexpr int32_t kSpriteSheetUi = 44;
inline constexpr int32_t kArrowFrame = 33;

// A list of up to seven visible rows: the cursor, the first row shown and the auto-repeat
// counter of the arrow and shoulder keys.
struct ListCursor {
  int32_t Cursor = 0;
  int32_t Page = 0;
  int32_t Repeat = 0;
  bool operator==(const ListCursor&) const = default;
};

// UP/DOWN move by one, L/R by seven (clamped, no wrap). A key acts on the frame it is first
// pressed or held, pauses three frames, then acts every frame while held; the counter drops
// to 0 on a frame with none of the four held. True when the cursor moved.
bool ScrollList(ListCursor& list, int32_t count);
// Puts the cursor and the page back inside a list of `count` rows (after the list shrank).
void KeepInsideList(ListCursor& list, int32_t count);
// The scroll bar at the right of a list of `count` rows (drawn only for eight or more).
void DrawScrollBar(const ListCursor& list, int32_t count, int32_t x, int32_t top, int32_t height);
// The arrow sprite at a row, bouncing as the other menus' arrows do.
void DrawListArrow(int32_t x, int32_t y);
// Takes `key` out of KeyEvent when it is the key pressed.
bool TakeSubSceneKey(uint32_t key);
// The drawing colour and a filled rectangle on the screen, in one call.
void FillScreen(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h);

// The in-game options.
struct OptionsRecord {
  int32_t OptionsCursor = 0;
  int32_t OptionsDialog = 0;  // 0 none, 1 title, 2 save on server, 3 load from server, 4 restart
  int32_t OptionsDialogStep = 0;
  int32_t ShownMessage = -1;  // the last message fetched, which decides the more arrow
  uint32_t ShownSource = 3;   // its table
  int32_t MenuCursor = 0;     // the terminal menu's cursor, whose help line B restores
  bool MenuRepaint = false;   // set when closing into the menu, which repaints and clears it
};
extern OptionsRecord Options;
void ResetOptions();

// What the two server entries exchange with the web service. The service offers no stored
// games, so by default they find nothing: the outcome stays the "no answer" code the entries
// start from. Tests put an exchange here to drive each outcome.
struct OptionsServiceRecord {
  std::function<void()> SaveExchange;
  std::function<void()> LoadExchange;
};
extern OptionsServiceRecord OptionsService;
void ResetOptionsService();

// The request board.
struct RequestBoardRecord {
  std::array<std::string, 10> Titles;
  ListCursor List;
  bool Entered = false;  // the entry work is done; cleared when the board is left
};
extern RequestBoardRecord Board;
void ResetRequestBoard();

// One goods slot of a shop.
struct ShopGoods {
  int32_t Kind = 0;
  int32_t Value = 0;
  int32_t Price = 0;
  int32_t Stock = 0;
  bool operator==(const ShopGoods&) const = default;
};

// The shop opened last.
struct ShopRecord {
  int32_t Number = 0;
  int32_t Type = 0;              // 0 Varnos, 1 Skorlets, 2 the chip shop (Varnos)
  std::vector<ShopGoods> Goods;  // every slot (types 0, 1) or every chip goods (type 2)
  std::vector<int32_t> Visible;  // indices into Goods of the rows shown
  ListCursor List;
  int32_t SubState = 0;  // 0 list, 1 buy question, 2 notice, 3 no money, 4 full, 5 and 6 chip shop
  int32_t Chosen = -1;   // index into Goods of the goods being bought
};
extern ShopRecord Shop;
void ResetShop();

// The chip trader opened last.
struct TraderRecord {
  int32_t Table = 0;
  int32_t Required = 3;
  std::vector<int32_t> Pool;      // (class << 16) + chip-code entry
  std::vector<int32_t> Pack;      // chip-code entries with copies, in table order
  std::vector<int32_t> Inserted;  // entries fed in, in order
  ListCursor List;
  int32_t TraderState = 0;  // 0 feeding, 1 result, 2 received notice, 3 and 4 trade again
  int32_t Prize = 0;
  int32_t DrawnClass = 0;
  bool Asking = false;  // the trade question is open
};
extern TraderRecord Trader;
void ResetTrader();

// The item tuner.
struct TunerRecord {
  ListCursor List;
  int32_t SubState = 0;      // 0 list, 1 variant, 2 fee question, 3 and 4 done, 5 too few Skorlets
  int32_t TunerVariant = 0;  // the new variant chosen
  int32_t Entry = -1;        // item-table entry being tuned
};
extern TunerRecord Tuner;

void ResetSubScenes();

}  // namespace vyr
