// The sub-scenes' records and the list behaviour they share.
#include "subscenes/subscenes.h"

#include <algorithm>

#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/sprites.h"

namespace vyr {

// Defines the global records of the sub-scenes, their resets and the list helpers they share. Each
// reset assigns a fresh record, which restores the defaults given in the header. ScrollList turns
// keys into cursor moves and relies on KeepInsideList to bring the page along, while the drawing
// helpers read the resulting cursor and page.
OptionsRecord Options;
OptionsServiceRecord OptionsService;
RequestBoardRecord Board;
ShopRecord Shop;
TraderRecord Trader;
TunerRecord Tuner;

void ResetOptions() {
  Options = OptionsRecord{};
}

void ResetOptionsService() {
  OptionsService = OptionsServiceRecord{};
}

void ResetRequestBoard() {
  Board = RequestBoardRecord{};
}

void ResetShop() {
  Shop = ShopRecord{};
}

void ResetTrader() {
  Trader = TraderRecord{};
}

void ResetSubScenes() {
  ResetOptions();
  ResetOptionsService();
  ResetRequestBoard();
  ResetShop();
  ResetTrader();
  Tuner = TunerRecord{};
}

namespace {

constexpr uint32_t kListKeys = KEY_UP | KEY_DOWN | KEY_L | KEY_R;
constexpr int32_t kRepeatPause = 3;  // frames a held key waits before it repeats

}  // namespace

void KeepInsideList(ListCursor& list, int32_t count) {
  list.Cursor = std::clamp(list.Cursor, 0, std::max(count - 1, 0));
  if (list.Cursor < list.Page) list.Page = list.Cursor;
  if (list.Cursor >= list.Page + kListRows) list.Page = list.Cursor - kListRows + 1;
  // Needed after a list shrinks: going from 10 rows to 8 with cursor 9 and page 3 moves the cursor
  // to 7, and this line pulls the page back to 1 so that no row is left blank.
  list.Page = std::clamp(list.Page, 0, std::max(count - kListRows, 0));
}

bool ScrollList(ListCursor& list, int32_t count) {
  // A press that the frame's held keys missed (a tap between two samples) still counts.
  const uint32_t keys = (Input.HeldKeys | Input.KeyEvent) & kListKeys;
  if (Input.KeyEvent & kListKeys) Input.KeyEvent = 0;
  if (keys == 0) {
    list.Repeat = 0;
    return false;
  }
  // While a key is held, Repeat counts 0, 1, 2, 3, 4: the list moves at 0, rests at 1 to 3 and
  // moves again from 4 on.
  const bool acts = list.Repeat == 0 || list.Repeat > kRepeatPause;
  list.Repeat += 1;
  // An empty list leaves here, since the clamp below would get an upper bound of -1.
  if (!acts || count <= 0) return false;
  int32_t step = 0;
  if (keys & KEY_UP)
    step = -1;
  else if (keys & KEY_DOWN)
    step = 1;
  else if (keys & KEY_L)
    step = -kListRows;
  else
    step = kListRows;
  const int32_t before = list.Cursor;
  list.Cursor = std::clamp(list.Cursor + step, 0, count - 1);
  KeepInsideList(list, count);
  return list.Cursor != before;
}

void FillScreen(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

void DrawScrollBar(const ListCursor& list, int32_t count, int32_t x, int32_t top, int32_t height) {
  if (count <= kListRows) return;
  FillScreen(0xFF606060, x, top, 4, height);
  // The thumb runs over the track as the page runs from the first row to the last page.
  const int32_t travel = std::max(height - 20, 1);
  // With 17 rows, top 10 and height 110, travel is 90: page 5 puts the thumb at 55, and the last
  // page, 10, at 100, flush with the track's end.
  const int32_t thumb = top + list.Page * travel / std::max(count - kListRows, 1);
  FillScreen(0xFFFFFFFF, x, thumb, 4, 20);
}

void DrawListArrow(int32_t x, int32_t y) {
  DrawFrame(kSpriteSheetUi, kArrowFrame, x + (Frame.FrameCounter / 2) % 3, y, false);
}

bool TakeSubSceneKey(uint32_t key) {
  // An event for another key is left in place, so callers can test several keys in turn.
  if (Input.KeyEvent != key) return false;
  Input.KeyEvent = 0;
  return true;
}

}  // namespace vyr
