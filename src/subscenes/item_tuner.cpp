// The item tuner: one unit of an owned item turned into another variant of the same item for
// a fee in Skorlets.
#include "subscenes/item_tuner.h"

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
#include "resources/scene_state.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

enum TunerState : int32_t {
  kList = 0,
  kVariant = 1,
  kFeeQuestion = 2,
  kTuning = 3,
  kTuned = 4,
  kTooFewSkorlets = 5,
  kTargetFull = 6,  // the new variant is already held as often as the bag allows
};

constexpr int32_t kFeePerValue = 50;
constexpr int32_t kTuningWaitMs = 500;
// Variant v's icons are sheet 50 + v, frame = item id: one picture recoloured per variant by
// the palette sets the boot applies to those sheets.
constexpr int32_t kFirstIconSheet = 50;
// Where a sheet lacks the frame, a square of the variant's colour still tells variants apart.
constexpr std::array<uint32_t, kSkillVariantCount> kVariantColours = {
    0xFFE0E0E0, 0xFF4040F0, 0xFF40C040, 0xFFF08040, 0xFF40E0F0};

int32_t CountOf(int32_t entry) {
  return Items.ItemTable[size_t(entry)] >> 16 & 0xFF;
}

int32_t Fee(int32_t entry) {
  return BootTables.ItemNames[size_t(entry / kSkillVariantCount)].Value * kFeePerValue;
}

std::string ItemName(int32_t entry) {
  return BootTables.ItemNames[size_t(entry / kSkillVariantCount)].Name;
}

int32_t OwnedCount() {
  return std::clamp(Items.OwnedItemCount, 0, kItemCount);
}

void Say(int32_t state, int32_t message, std::optional<std::string> argument = {},
         int32_t choice = 0) {
  Tuner.SubState = state;
  Scene.ChoiceMode = choice;
  FetchMessage(message, argument, kSystemMessages);
}

void Leave() {
  Tuner.SubState = kList;
  Scene.ChoiceMode = 0;
  Scene.DialogueState = 0;
  // Scripts open the tuner from the field; a place that opens it gets its place back.
  if (Scene.ReturnMode == kModeLocationHub) return ReturnFromSubScene();
  Scene.GameMode = kModeField;
}

void BackToList() {
  Tuner.SubState = kList;
  Scene.ChoiceMode = 0;
}

// The next variant in direction `step` (+1 or -1), wrapping and skipping the entry's own.
int32_t NextVariant(int32_t from, int32_t step) {
  const int32_t own = Tuner.Entry % kSkillVariantCount;
  int32_t v = from;
  do {
    v = (v + step + kSkillVariantCount) % kSkillVariantCount;
  } while (v == own);
  return v;
}

void Tune() {
  const int32_t target = Tuner.Entry / kSkillVariantCount * kSkillVariantCount + Tuner.TunerVariant;
  const int32_t fee = Fee(Tuner.Entry);
  if (Player.Skorlets - fee < 0) return Say(kTooFewSkorlets, 187);
  // A full target would swallow the unit and the fee, so the tuning is refused instead.
  if (CountOf(target) >= kMaxItemCount) return Say(kTargetFull, 112);
  Player.Skorlets -= fee;
  GiveItem(target, false);
  GiveItem(Tuner.Entry, true);
  RebuildOwnedItems();
  KeepInsideList(Tuner.List, OwnedCount());
  Say(kTuning, 184);
}

// Blocks until the wait has run since the frame began; the clock may be the virtual one.
void WaitSinceFrameStart(int64_t ms) {
  const int64_t until = Frame.FrameTimeMs + ms;
  while (NowMs() < until) {
    CurrentClock().IdleUntilNs(until * 1'000'000);
    const int64_t left = until - NowMs();
    if (left > 0) CurrentClock().SleepMs(left);
  }
}

// The icon of item `item` in variant `variant`, its top-left at (x, y).
void DrawItemIcon(int32_t item, int32_t variant, int32_t x, int32_t y) {
  const int32_t sheet = kFirstIconSheet + variant;
  if (item >= 0 && item < FrameCount(sheet)) return DrawFrame(sheet, item, x, y, false);
  FillScreen(kVariantColours[size_t(variant)], x, y, 12, 12);
}

void DrawTuner() {
  FillScreen(0xFF000000, 0, 0, 240, 240);
  FillScreen(0xFF3A5A2A, 4, 4, 232, 152);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  for (int32_t row = 0; row < kListRows; ++row) {
    const int32_t k = Tuner.List.Page + row;
    if (k >= OwnedCount()) break;
    const int32_t entry = Items.OwnedItems[size_t(k)];
    const int32_t y = 24 + 16 * row;
    DrawItemIcon(entry / kSkillVariantCount, entry % kSkillVariantCount, 28, y - 12);
    ScreenGraphics.colour() = 0xFFFFFFFF;
    DrawStringBottom(ItemName(entry), 46, y);
    DrawStringBottom(fmt::format("{}", CountOf(entry)), 150, y);
    const std::string fee = fmt::format("{}", Fee(entry));
    DrawStringBottom(fee, 206 - TextWidth(fee), y);
  }
  DrawScrollBar(Tuner.List, OwnedCount(), 228, 10, 110);
  DrawStringBottom(fmt::format("{}", Player.Skorlets), 167, 143);
  if (Tuner.SubState == kList && OwnedCount() > 0) {
    DrawListArrow(12, 24 + 16 * (Tuner.List.Cursor - Tuner.List.Page) - 12);
  }
  if (Tuner.SubState == kVariant) {
    for (int32_t v = 0; v < kSkillVariantCount; ++v) {
      DrawItemIcon(Tuner.Entry / kSkillVariantCount, v, 62 + 26 * v, 130);
    }
    FillScreen(0xFFFFFFFF, 60 + 26 * Tuner.TunerVariant, 146, 16, 3);
  }
}

void ListKeys() {
  ScrollList(Tuner.List, OwnedCount());
  // Fetched every frame (the list may have emptied), so it is drawn whole: a typed reveal
  // would start again each frame and never show a character.
  FetchMessage(OwnedCount() > 0 ? 181 : 190, std::nullopt, kSystemMessages);
  DrawMessageFrame();
  DrawMessage(1);
  if (TakeSubSceneKey(KEY_B)) return Leave();
  if (!TakeSubSceneKey(KEY_A)) return;
  if (OwnedCount() == 0) return Leave();
  Tuner.Entry = Items.OwnedItems[size_t(Tuner.List.Cursor)];
  Tuner.TunerVariant = Tuner.Entry % kSkillVariantCount == 0 ? 1 : 0;
  Say(kVariant, 182, ItemName(Tuner.Entry));
}

void DialogKeys() {
  if (Tuner.SubState == kTuning) {
    WaitSinceFrameStart(kTuningWaitMs);
    PlaySoundEffect(kSoundReceived);
    Say(kTuned, 185);
  }
  if (Scene.ChoiceMode != 0) {
    if (TakeSubSceneKey(KEY_LEFT)) Scene.ChoiceMode = 1;
    if (TakeSubSceneKey(KEY_RIGHT)) Scene.ChoiceMode = 2;
  } else if (Tuner.SubState == kVariant) {
    if (TakeSubSceneKey(KEY_RIGHT)) Tuner.TunerVariant = NextVariant(Tuner.TunerVariant, 1);
    if (TakeSubSceneKey(KEY_LEFT)) Tuner.TunerVariant = NextVariant(Tuner.TunerVariant, -1);
  }
  DrawMessageFrame();
  const bool complete = DrawMessage(0);
  // B backs out one step: from the fee question to the variant, from the variant to the list,
  // so a player is never held at the variant choice until a fee is paid.
  if (Tuner.SubState == kFeeQuestion && TakeSubSceneKey(KEY_B)) {
    return Say(kVariant, 182, ItemName(Tuner.Entry));
  }
  if (Tuner.SubState == kVariant && TakeSubSceneKey(KEY_B)) return BackToList();
  if (!TakeSubSceneKey(KEY_A)) return;
  if (!complete) return RevealWholeMessage();
  switch (Tuner.SubState) {
    case kVariant:
      return Say(kFeeQuestion, 183, fmt::format("{}", Fee(Tuner.Entry)), 1);
    case kFeeQuestion:
      if (Scene.ChoiceMode != 1) return BackToList();
      Scene.ChoiceMode = 0;
      return Tune();
    default:
      return BackToList();
  }
}

}  // namespace

void ResetItemTuner() {
  Tuner = TunerRecord{};
  RebuildOwnedItems();
}

void ItemTunerStep() {
  DrawTuner();
  if (Tuner.SubState == kList) {
    ListKeys();
  } else {
    DialogKeys();
  }
  if (Scene.GameMode == kModeItemTuner) Scene.DialogueState = Tuner.SubState;
}

}  // namespace vyr
