// The chip trader: chips fed from the pack, and one chip drawn from a reward pool by rarity
// class when the required count is in.
#include "subscenes/chip_trader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "subscenes/subscenes.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/pack_rules.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/byte_order.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

// Runs the chip trader as a small state machine stepped once a frame. OpenChipTrader prepares the
// reward pool and the pack list; ChipTraderStep then draws and sends keys either to the feeding
// list or to the dialogue. Chips leave the pack as they are fed and wait in Trader.Inserted, from
// where they are given back or used up by Trade. The prize is drawn at the trade but joins the
// pack when its message is dismissed. Pack is a copy of the owned entries and has to be rebuilt
// when the counts change.
constexpr int32_t kRewardSegment = 17;
constexpr int32_t kRewardTableCount = 3;
constexpr int32_t kRewardEntries = 283;
constexpr int32_t kRewardTableBytes = kRewardEntries * 4;
constexpr int32_t kTraderCanvas = 1;  // the field keeps its map in canvases 2..10
constexpr int32_t kLowestClass = 1;
constexpr int32_t kChipIconSheet = 4;
// The picture box on the left of the frame: the chip under the cursor, and below it one mark
// per chip fed in so far.
constexpr int32_t kBoxX = 8, kBoxY = 52, kBoxW = 52;
constexpr int32_t kIconSize = 14;

// The question whether to trade has no state of its own: it is shown in kFeeding with
// Trader.Asking set, so both have to be tested.
enum TraderStateValue : int32_t {
  kFeeding = 0,
  kResult = 1,
  kReceived = 2,
  kAgainQuestion = 3,
  kAgainAnswer = 4,
  kNoPrize = 5,  // the pool had nothing to give: the chips went back to the pack
};

// Upper bounds of the draw d (0..63) for classes 1..4; above the last, class 5.
constexpr std::array<int32_t, 4> kThreeChipBounds = {34, 54, 63, 64};
// Of 64 draws the three-chip table gives classes 1 to 4 in 34, 20, 9 and 1 cases and never class
// 5. The ten-chip table gives 8, 18, 25 and 12, and class 5 in the one that remains.
constexpr std::array<int32_t, 4> kTenChipBounds = {8, 26, 51, 63};

// An entry outside the table gets class 0, which lies below kLowestClass and so is never drawn.
int32_t ClassOfEntry(int32_t entry) {
  if (entry <= 0 || entry >= kChipEntryCount) return 0;
  return BootTables.ChipData[size_t(ChipNumberOfEntry(entry))].Byte1;
}

void LoadPool(int32_t table) {
  Trader.Pool.assign(kRewardEntries, 0);
  const std::vector<uint8_t>& segment = Store.DataSegments[kRewardSegment];
  if (segment.size() < size_t(kRewardTableBytes) * size_t(table + 1)) {
    LogWarnOnce(fmt::format("trader-table-{}", table),
                fmt::format("Reward table {} of the chip trader is missing", table));
  }
  for (int32_t k = 0; k < kRewardEntries; ++k) {
    int32_t entry = int32_t(ReadBE32At(segment, size_t(kRewardTableBytes * table + 4 * k)));
    if (entry < 0 || entry >= kChipEntryCount) entry = 0;
    // Class and entry share one word, the class above bit 16: class 3 with entry 500 is stored as
    // 197108. DrawPrize takes them apart again.
    Trader.Pool[size_t(k)] = (ClassOfEntry(entry) << 16) + entry;
  }
}

// Lists each owned entry once, however many copies there are. When the last copy of a chip is fed
// the list gets shorter, so the cursor is fitted to the new size; Feed uses it as an index without
// a check.
void RebuildPack() {
  Trader.Pack.clear();
  for (int32_t entry = 1; entry < kChipEntryCount; ++entry) {
    if ((Chips.ChipEntryTable[size_t(entry)] >> 16 & 0xFF) != 0) Trader.Pack.push_back(entry);
  }
  KeepInsideList(Trader.List, int32_t(Trader.Pack.size()));
}

int32_t CopiesOf(int32_t entry) {
  return Chips.ChipEntryTable[size_t(entry)] >> 16 & 0xFF;
}

// The first bound above the draw gives the class. A draw of 60 is class 3 for three chips, as it
// lies below 63 but not below 54, and class 4 for ten.
int32_t DrawClass() {
  const int32_t d = int32_t(NextRandom() / 2 % 64);
  const auto& bounds = Trader.Required >= 10 ? kTenChipBounds : kThreeChipBounds;
  for (int32_t k = 0; k < 4; ++k) {
    if (d < bounds[size_t(k)]) return k + 1;
  }
  return 5;
}

// A chip of the drawn class, or of the nearest lower class that has one; 0 when no class down
// to the lowest has any.
int32_t DrawPrize() {
  Trader.DrawnClass = DrawClass();
  for (int32_t cls = Trader.DrawnClass; cls >= kLowestClass; --cls) {
    std::vector<int32_t> matching;
    for (int32_t word : Trader.Pool) {
      if ((word >> 16) == cls && (word & 0xFFFF) != 0) matching.push_back(word & 0xFFFF);
    }
    if (matching.empty()) continue;
    // An entry that stands in the pool several times is also several times as likely within its
    // class.
    return matching[size_t(NextRandom() / 2 % uint32_t(matching.size()))];
  }
  return 0;
}

// State, choice and message change together here. Leaving out the choice clears it, so no cursor
// is carried over from the question before.
void Say(int32_t state, int32_t message, std::optional<std::string> argument = {},
         int32_t choice = 0) {
  Trader.TraderState = state;
  Scene.ChoiceMode = choice;
  FetchMessage(message, argument, kSystemMessages);
}

void Leave() {
  Trader.TraderState = kFeeding;
  Trader.Asking = false;
  Scene.ChoiceMode = 0;
  Scene.DialogueState = 0;
  ReturnFromSubScene();
}

// Gives back the chip fed last, so repeated calls empty the machine in reverse order.
void ReturnLastInserted() {
  if (Trader.Inserted.empty()) return;
  GiveChip(Trader.Inserted.back(), false);
  Trader.Inserted.pop_back();
  RebuildPack();
}

void Trade() {
  Trader.Asking = false;
  // The fed chips are copied before the list is cleared because a failed draw has to return them.
  // After a successful one nothing more is taken, as they left the pack when they were fed.
  const std::vector<int32_t> fed = Trader.Inserted;
  Trader.Inserted.clear();
  Trader.Prize = DrawPrize();
  if (Trader.Prize != 0) return Say(kResult, 106);
  // A damaged reward table: the trade is called off rather than taking the chips for nothing.
  LogWarnOnce("trader-empty-pool",
              "The chip trader's reward table has no chip of the drawn class or below");
  for (int32_t entry : fed) GiveChip(entry, false);
  RebuildPack();
  Say(kNoPrize, 99);
}

void Feed() {
  if (Trader.Pack.empty()) {
    PlaySoundEffect(kSoundError);
    return;
  }
  PlaySoundEffect(kSoundInsert);
  // The entry is read before the pack changes, since the rebuilt list may hold another chip at the
  // cursor.
  const int32_t entry = Trader.Pack[size_t(Trader.List.Cursor)];
  GiveChip(entry, true);
  Trader.Inserted.push_back(entry);
  RebuildPack();
  // The last chip needed opens the question at once, with yes selected. The state stays kFeeding,
  // so Asking is what sends the following keys to the dialogue.
  if (int32_t(Trader.Inserted.size()) >= Trader.Required) {
    Trader.Asking = true;
    Say(kFeeding, 105, fmt::format("{}", Trader.Inserted.size()), 1);
  }
}

void DrawTrader() {
  ScreenGraphics.DrawImage(Canvases[kTraderCanvas], 0, 0);
  // The title is drawn twice, dark and then light one pixel to the left, which leaves a shadow.
  ScreenGraphics.colour() = 0xFF303030;
  DrawStringBottom("Pack", 110, 36);
  ScreenGraphics.colour() = 0xFFF0F0F0;
  DrawStringBottom("Pack", 109, 36);
  for (int32_t row = 0; row < kListRows; ++row) {
    const int32_t k = Trader.List.Page + row;
    if (k >= int32_t(Trader.Pack.size())) break;
    const int32_t entry = Trader.Pack[size_t(k)];
    const int32_t y = 56 + 14 * row;
    DrawStringBottom(ChipNameAndCode(entry), 108, y);
    DrawStringBottom(fmt::format("{}", CopiesOf(entry)), 212, y);
  }
  DrawScrollBar(Trader.List, int32_t(Trader.Pack.size()), 228, 42, 98);
  if (!Trader.Pack.empty() && Trader.List.Cursor < int32_t(Trader.Pack.size())) {
    const int32_t entry = Trader.Pack[size_t(std::max(Trader.List.Cursor, 0))];
    DrawFrame(kChipIconSheet, ChipNumberOfEntry(entry), kBoxX + (kBoxW - kIconSize) / 2, kBoxY + 5,
              false);
  }
  for (size_t k = 0; k < Trader.Inserted.size() && k < 10; ++k) {
    // The marks stand in two rows of five, enough for the ten chips of the larger trade. The
    // eighth, k = 7, lands at 30, 83.
    FillScreen(0xFF40C0F0, 12 + 9 * int32_t(k % 5), 76 + 7 * int32_t(k / 5), 7, 5);
  }
  if (Trader.TraderState == kFeeding && !Trader.Asking && !Trader.Pack.empty()) {
    DrawListArrow(94, 56 + 14 * (Trader.List.Cursor - Trader.List.Page) - 12);
  }
}

void PaintFrame() {
  // Painted once when the trader opens; DrawTrader copies this canvas to the screen each frame
  // before the parts that change.
  Graphics& canvas = CanvasGraphics[kTraderCanvas];
  canvas.colour() = 0xFF000000;
  canvas.FillRect(0, 0, 240, 240);
  canvas.colour() = 0xFF5A3A6A;
  canvas.FillRect(4, 20, 232, 136);
  canvas.colour() = 0xFF201428;
  canvas.FillRect(100, 40, 132, 108);
  canvas.FillRect(8, 52, 52, 40);
}

void FeedingKeys() {
  ScrollList(Trader.List, int32_t(Trader.Pack.size()));
  if (TakeSubSceneKey(KEY_A)) return Feed();
  if (!TakeSubSceneKey(KEY_B)) return;
  // B leaves only when the machine is empty and otherwise takes back one chip, so nobody walks
  // away from chips already fed.
  if (Trader.Inserted.empty()) return Leave();
  ReturnLastInserted();
}

void DialogKeys() {
  if (Scene.ChoiceMode != 0) {
    if (TakeSubSceneKey(KEY_LEFT)) Scene.ChoiceMode = 1;
    if (TakeSubSceneKey(KEY_RIGHT)) Scene.ChoiceMode = 2;
  }
  DrawMessageFrame();
  // The trade-again question shows its first two lines at once (its choice is the second) and
  // keeps the choice cursor, without which it could not be answered knowingly.
  const bool again = Trader.TraderState == kAgainQuestion || Trader.TraderState == kAgainAnswer;
  const bool complete = again ? DrawMessageStyleMarks(2, true, false) : DrawMessage(0);
  if (Trader.TraderState == kAgainQuestion && complete) Trader.TraderState = kAgainAnswer;
  if (!TakeSubSceneKey(KEY_A)) return;
  if (!complete) return RevealWholeMessage();
  // The answer is read before the choice is cleared below. Asking is tested ahead of the state,
  // which is still kFeeding at that point.
  const bool yes = Scene.ChoiceMode == 1;
  if (Trader.Asking) {
    Scene.ChoiceMode = 0;
    if (yes) return Trade();
    Trader.Asking = false;
    // A no returns just the last chip. That brings the count below the required number, and
    // feeding goes on with the rest still inside.
    return ReturnLastInserted();
  }
  switch (Trader.TraderState) {
    case kResult:
      // The prize is given and saved before it is named, so the save holds both the prize and the
      // loss of the fed chips.
      GiveChip(Trader.Prize, false);
      SaveGame(false);
      Say(kReceived, 0, ChipNameAndCode(Trader.Prize));
      PlaySoundEffect(kSoundReceived);
      return;
    case kReceived:
      return Say(kAgainQuestion, 108, std::nullopt, 1);
    case kAgainAnswer:
      if (!yes) return Leave();
      Trader.TraderState = kFeeding;
      Scene.ChoiceMode = 0;
      Trader.List = ListCursor{};
      // The prize has joined the pack since the last rebuild, so the list must be made anew before
      // it is used for feeding again.
      RebuildPack();
      return;
    default:
      // Reached after the called-off trade, where the chips are already back in the pack and the
      // list is up to date.
      Trader.TraderState = kFeeding;
      return;
  }
}

}  // namespace

void OpenChipTrader(int32_t table) {
  // The reset comes first because everything below fills the cleared record. The table is clamped
  // before both the required count and the pool depend on it.
  ResetTrader();
  Trader.Table = std::clamp(table, 0, kRewardTableCount - 1);
  Trader.Required = Trader.Table == 1 ? 10 : 3;
  PaintFrame();
  LoadPool(Trader.Table);
  RebuildPack();
}

void ChipTraderStep() {
  DrawTrader();
  if (Trader.TraderState == kFeeding && !Trader.Asking) {
    FeedingKeys();
  } else {
    DialogKeys();
  }
  // Leave may have switched to another scene during this step and set DialogueState to 0; the mode
  // check keeps the trader from overwriting it.
  if (Scene.GameMode == kModeChipTrader) Scene.DialogueState = Trader.TraderState;
}

}  // namespace vyr
