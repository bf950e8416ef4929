// The chip selection's screen step: the escape dialog, the program-advance display, the wave
// banner, the window sliding in and the turn banner closing it, the cursor and the keys, and
// the painting of the hand.
#include <algorithm>
#include <string>

#include "battle/battle_paint.h"
#include "battle/battle_scene.h"
#include "battle/battle_scene_paint.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "battle/chip_select.h"
#include "world/hub.h"
#include "scripts/message_window.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/pack_rules.h"
#include "resources/scene_state.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/random.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

namespace {

// The source is kept beside the message number in HelpSource, since the same number in two sources
// is a different text.
constexpr uint32_t kSystemSource = 3;
constexpr uint32_t kChipTextSource = 4;
// System messages of the escape dialog.
constexpr int32_t kMsgEscapeQuestion = 121, kMsgEscapeTrying = 122, kMsgEscapeSuccess = 123,
                  kMsgEscapeFailure = 124, kMsgNoEscape = 152;
constexpr int32_t kHelpConfirm = 157, kHelpDiscard = 158, kHelpRedraw = 159;
constexpr int32_t kNaviPortrait = kCyberPortraits;  // the navi's face in the cyber set
// AdvanceAnim runs from 1 to this value, one step a frame, and then returns to 0.
constexpr int32_t kAdvanceFrames = 64;
constexpr int32_t kWaveBannerFrames = 13;

const ChipDataRecord& ChipOf(int32_t chip) {
  return BootTables.ChipData[size_t(std::clamp(chip, 0, kChipNumberCount - 1))];
}
int32_t EntryChip(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryTableSize) return 0;
  return Chips.ChipEntryTable[size_t(entry)] >> 8 & 0xFF;
}
int32_t EntryCode(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryTableSize) return 0;
  return Chips.ChipEntryTable[size_t(entry)] & 0xFF;
}

// Only the first SelectedCount entries of SelectedSlots are picks; what lies beyond them is left
// over and must not be searched.
bool Picked(int32_t slot) {
  const auto begin = ChipSelect.SelectedSlots.begin();
  return std::find(begin, begin + ChipSelect.SelectedCount, slot) !=
         begin + ChipSelect.SelectedCount;
}

// Called every frame while the window is sliding in or open, so the text is fetched only when the
// message or its source changes. Setting HelpMessage to -1 forces a new fetch after another text
// has used the message window.
void SetHelp(int32_t message, uint32_t source) {
  if (ChipSelect.HelpMessage == message && ChipSelect.HelpSource == source) return;
  ChipSelect.HelpMessage = message;
  ChipSelect.HelpSource = source;
  FetchMessage(message, std::nullopt, source);
}

void LoadHelpUnderCursor() {
  if (ChipSelect.CursorRegion == kCursorUpperButton) return SetHelp(kHelpConfirm, kSystemSource);
  if (ChipSelect.CursorRegion == kCursorLowerButton) {
    // The same test as in PressLowerButton, so the help names what the button would do now.
    const bool redraw = Battle.RedrawAvailable != 0 && ChipSelect.SelectedCount == 0;
    return SetHelp(redraw ? kHelpRedraw : kHelpDiscard, kSystemSource);
  }
  const int32_t entry = Battle.Hand[size_t(std::clamp(ChipSelect.CursorSlot, 0, 9))];
  // On an empty slot the previous help text stays.
  if (entry >= 0) SetHelp(ChipOf(EntryChip(entry)).DescriptionMessage, kChipTextSource);
}

void DrawHelpText() {
  ScreenGraphics.colour() = kBlack;
  const auto lines = MessageLinesUtf8();
  DrawStringBottom(lines[0], 6, 219);
  DrawStringBottom(lines[1], 6, 236);
}

// The escape question and its answers, in the message window over the field.
void EscapeDialog() {
  PaintBattleBackdrop();
  DrawMessageFrame();
  DrawPortrait(kNaviPortrait);
  const bool typed = DrawMessageMarks(Scene.ChoiceMode != 0, false);
  uint32_t& key = Input.KeyEvent;
  // 1 is the left answer, 2 the right one, and 0 means that no question is open, so the arrows do
  // nothing.
  if (key == KEY_LEFT && Scene.ChoiceMode != 0) Scene.ChoiceMode = 1;
  if (key == KEY_RIGHT && Scene.ChoiceMode != 0) Scene.ChoiceMode = 2;
  if (key != KEY_A) return;
  // While the text is still being typed, A only completes it; a second press is needed to go on.
  if (!typed) return RevealWholeMessage();
  switch (ChipSelect.EscapeState) {
    case kEscapeAsking:
      // When escape is barred, ChoiceMode is 0, so A takes the other branch and just closes the
      // dialog.
      if (Scene.ChoiceMode == 1 && Battle.NoEscape == 0) {
        ChipSelect.EscapeState = kEscapeTrying;
        FetchMessage(kMsgEscapeTrying, std::nullopt, kSystemSource);
        // The attempt costs the turn's chips: if it fails, the battle goes on with an empty queue.
        Battle.NextChipIndex = -1;
      } else {
        ChipSelect.EscapeState = kEscapeNone;
        ChipSelect.HelpMessage = -1;  // the help text comes back
      }
      Scene.ChoiceMode = 0;
      return;
    case kEscapeTrying: {
      // The draw is made when the player dismisses the "trying" message, and the result is kept in
      // EscapeState until the next A.
      const bool away = EscapeSucceeds(RandomBelow(100));
      ChipSelect.EscapeState = away ? kEscapeDone : kEscapeFailed;
      FetchMessage(away ? kMsgEscapeSuccess : kMsgEscapeFailure, std::nullopt, kSystemSource);
      return;
    }
    case kEscapeDone:
      ChipSelect.EscapeState = kEscapeNone;
      ReturnFromBattle(Scene.ReturnMode == kModeField && BattleScn.RandomBattle);
      return;
    default:
      // The failed attempt: closing the window from 15 leads back to the action phase without
      // another chip selection.
      ChipSelect.EscapeState = kEscapeNone;
      ChipSelect.ScreenAnim = 15;
      return;
  }
}

// Up to frame 44 the picks are listed one by one, `count` of them; from frame 45 the run that
// forms the advance is replaced by the name of its result.
void PaintChipNames(int32_t count, int32_t frame) {
  const int32_t n = ChipSelect.ConfirmedCount;
  const int32_t start = ChipSelect.AdvanceStart, length = ChipSelect.AdvanceLength;
  int32_t y = 96;
  if (frame < 45) {
    for (int32_t k = 0; k < std::min(count, n); ++k, y += 18) {
      ScreenGraphics.colour() = kWhite;
      DrawStringBottom(ChipOf(ChipSelect.ConfirmedChips[size_t(k)]).Name, 20, y);
    }
    return;
  }
  for (int32_t k = 0; k < n; ++k) {
    // Skipped chips do not move y on, so the list closes up: five picks with an advance of length
    // 3 at position 1 fill rows 96, 114 and 132.
    if (k > start && k < start + length) continue;
    if (k == start) {
      // c steps from 128 to 240 by 16 over eight frames while blue falls from 255 to 143 and green
      // flips every frame, which makes the name flash.
      const int32_t c = 128 + int32_t(Frame.FrameCounter * 16 % 128);
      ScreenGraphics.colour() = Rgb(c, (Frame.FrameCounter & 1) != 0 ? 255 : 0, 255 - c + 128);
      DrawStringBottom(ChipOf(ChipSelect.AdvanceChip).Name, 20, y);
    } else {
      ScreenGraphics.colour() = kWhite;
      DrawStringBottom(ChipOf(ChipSelect.ConfirmedChips[size_t(k)]).Name, 20, y);
    }
    y += 18;
  }
}

void AdvanceDisplay() {
  const int32_t f = ChipSelect.AdvanceAnim;
  // The shade argument goes 0, 1, 2 on the first three frames and 4 down to 0 on the last five.
  if (f <= 3) DarkenField(false, f - 1);
  if (f >= 60) DarkenField(true, kAdvanceFrames - f);
  PaintBattleBackdrop();
  PaintHpBox(0);
  DrawFrame(kBattleHudSheet, kGaugeFrame, 48, 40, false);
  DrawFrame(kResultsSheet, 124, 8, 65, false);
  // The first name appears at frame 10 and another every five frames, so a fifth is there at frame
  // 30, before the names merge at 45.
  PaintChipNames(f < 10 ? 0 : (f - 10) / 5 + 1, f);
  if (Battle.PendingCounter != 0) {
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom("????", 5, 76);
  }
  if (++ChipSelect.AdvanceAnim > kAdvanceFrames) {
    ChipSelect.AdvanceAnim = 0;
    Input.KeyEvent = 0;
  }
}

void WaveBanner() {
  PaintBattleBackdrop();
  DrawFrame(kBattleHudSheet, kGaugeFrame, 48, 40, false);
  PaintHpBox(0);
  // DrawHand leaves ScreenAnim at -3, so the banner height is held at step 0 until the count
  // passes zero.
  const int32_t step = std::max(0, ChipSelect.ScreenAnim);
  const int32_t h = BannerHeight(step);
  DrawFrameStrip(kBattleHudSheet, kWaveBannerFrame, 52, 104, h);
  DrawFrameStrip(kBattleHudSheet, kWaveBannerFrame + 1, 120, 104, h);
  const int32_t wave = Battle.WaveIndex;
  // Two digits always: the first waves read 01, 02, ...
  DrawFrameStrip(kBattleHudSheet, kWaveDigitFrame + wave % 10, 120, 104, h);
  DrawFrameStrip(kBattleHudSheet, kWaveDigitFrame + wave / 10 % 10, 112, 104, h);
  if (ChipSelect.ScreenAnim++ >= kWaveBannerFrames) {
    // Leaving 0 is what ends the banner, as the screen step tests for it. The value 1 still counts
    // as the start of the wave for the virus names and the regular mark.
    Battle.DeleteTime = 1;
    Battle.CustomGauge = 0;
    // The banner has used ScreenAnim for itself, so it is set back for the window to slide in.
    ChipSelect.ScreenAnim = -3;
  }
}

void Opening() {
  LoadHelpUnderCursor();
  PaintBattleBackdrop();
  // ScreenAnim -3, -2, -1 puts the window at x -120, -80, -40 and the HP box at 0, 40, 80. At 0
  // the input state takes over with 0 and 120.
  DrawFrame(kBattleHudSheet, kSelectWindowFrame, 40 * ChipSelect.ScreenAnim, 40, false);
  PaintHpBox(40 * ChipSelect.ScreenAnim + 120);
  ++ChipSelect.ScreenAnim;
}

void Closing() {
  PaintBattleBackdrop();
  DrawFrame(kBattleHudSheet, kGaugeFrame, 48, 40, false);
  PaintHpBox(0);
  // ScreenAnim falls from 15 to 1, so the banner steps run from 0 to 14.
  const int32_t h = BannerHeight(15 - ChipSelect.ScreenAnim);
  DrawFrameStrip(kBattleHudSheet, kTurnBannerFrame, 52, 104, h);
  DrawFrameStrip(kBattleHudSheet, kTurnBannerFrame + 1, 120, 104, h);
  // The old value is tested, so the mode changes on the frame that brings ScreenAnim to 0, and the
  // action phase starts with an empty gauge.
  if (ChipSelect.ScreenAnim-- == 1) {
    Scene.GameMode = kModeBattle;
    Battle.CustomGauge = 0;
  }
}

void MoveCursor(uint32_t key) {
  // Clamped before use, because the slot later indexes the hand directly.
  ChipSelect.CursorSlot = std::clamp(ChipSelect.CursorSlot, 0, kHandSlots - 1);
  int32_t& slot = ChipSelect.CursorSlot;
  const bool onGrid = ChipSelect.CursorRegion == kCursorGrid;
  // The grid is two rows of five, filled from slot 0 without gaps, so HandSize alone tells which
  // slots the cursor may visit. With an empty hand it stays on the buttons.
  const bool handEmpty = Battle.HandSize <= 0;
  switch (key) {
    case KEY_RIGHT:
      if (!onGrid) {
        if (!handEmpty) {
          ChipSelect.CursorRegion = kCursorGrid;
          slot = 0;
        }
      } else if (slot == 4 || slot >= Battle.HandSize - 1) {
        // The end of the top row or the last chip leads to the buttons; the cursor does not run on
        // from slot 4 to 5.
        ChipSelect.CursorRegion = kCursorUpperButton;
      } else {
        ++slot;
      }
      break;
    case KEY_LEFT:
      if (!onGrid) {
        if (!handEmpty) {
          ChipSelect.CursorRegion = kCursorGrid;
          // Enters at the right end of the top row: slot 4 for a hand of 8, slot 2 for a hand of
          // 3.
          slot = Battle.HandSize > 5 ? 4 : Battle.HandSize - 1;
        }
      } else if (slot == 0 || slot == 5) {
        ChipSelect.CursorRegion = kCursorUpperButton;
      } else {
        --slot;
      }
      break;
    case KEY_UP:
      if (!onGrid) {
        ChipSelect.CursorRegion = kCursorUpperButton;
      } else if (slot > 4) {
        slot -= 5;
      }
      break;
    case KEY_DOWN:
      if (onGrid) {
        // Moves only when a chip lies below: with HandSize 7, slot 1 goes to 6 but slot 2 stays.
        if (slot + 5 < Battle.HandSize) slot += 5;
      } else if (Battle.RedrawAvailable != 0 || ChipSelect.SelectedCount > 0) {
        // The lower button can be entered only while it has something to do, a redraw or a
        // discard.
        ChipSelect.CursorRegion = kCursorLowerButton;
      }
      break;
    default:
      break;
  }
}

void PaintVirusNames() {
  ScreenGraphics.colour() = kWhite;
  int32_t y = 14;
  for (const VirusRecord& v : Viruses.Slots) {
    if (!v.Alive) continue;
    // Subtracting the text width aligns the names at x 235; dead viruses leave no gap in the list.
    DrawStringBottom(v.Name, 235 - TextWidth(v.Name), y);
    y += 13;
  }
}

void PaintChipDetails(int32_t entry) {
  const ChipDataRecord& chip = ChipOf(EntryChip(entry));
  ScreenGraphics.colour() = kWhite;
  DrawStringBottom(chip.Name, 2, 62);
  DrawFrame(kChipIconSheet, chip.Number, 25, 70, false);
  // The attack number is left out when it is zero or the class is above 2.
  if (chip.Attack > 0 && chip.Class <= 2) DrawNumber(chip.Attack, 2, 90, 32, 0, 0);
  DrawStringBottom(ChipCodeLetter(EntryCode(entry)), 61, 90);
  DrawFrame(kResultsSheet, 25 + chip.Element, 58, 96, false);
  const int32_t plate = ClassPlateFrame(chip.Class);
  if (plate >= 0) DrawFrame(kResultsSheet, plate, 34, 126, false);
}

void PaintInputState() {
  DrawFrame(kBattleHudSheet, kSelectWindowFrame, 0, 40, false);
  const bool redrawShown = Battle.RedrawAvailable != 0 && ChipSelect.SelectedCount == 0;
  if (redrawShown) DrawFrame(kBattleHudSheet, kRedrawLabelFrame, 90, 179, false);
  PaintHpBox(120);
  ScreenGraphics.colour() = kWhite;
  ScreenGraphics.FillRect(2, 202, 236, 36);
  if (Battle.DeleteTime <= 1) PaintVirusNames();
  // Run before the slots are painted, because taking a pick back with B changes only that slot and
  // the count; the fit of the others is worked out again here.
  EvaluatePicks();
  for (int32_t i = 0; i < kHandSlots; ++i) {
    const int32_t entry = Battle.Hand[size_t(i)];
    if (entry < 0) continue;
    const int32_t x = 16 * (i % 5);
    const int32_t y = i < 5 ? 161 : 185;
    const int32_t code = EntryCode(entry);
    if (code == kStarCode) {
      DrawFrame(kBattleHudSheet, kStarLetterFrame, x + 13, y, false);
    } else {
      DrawFrame(kBattleHudSheet, code + kStarLetterFrame, x + 12, y, false);
    }
    // A picked slot keeps its code letter but loses its icon, and its state must stay unavailable.
    if (Picked(i)) continue;
    ChipSelect.SlotStates[size_t(i)] = SlotSelectability(entry);
    const int32_t iconY = i < 5 ? 146 : 170;
    DrawFrame(kChipIconSheet, EntryChip(entry), x + 9, iconY, false);
    if (ChipSelect.SlotStates[size_t(i)] != kSlotSelectable) {
      // Dim: a translucent shade over the icon.
      ScreenGraphics.colour() = 0xA0000000u;
      ScreenGraphics.FillRect(x + 9, iconY, 14, 14);
    }
  }
  for (int32_t k = 0; k < ChipSelect.SelectedCount; ++k) {
    const int32_t entry = Battle.Hand[size_t(ChipSelect.SelectedSlots[size_t(k)])];
    DrawFrame(kChipIconSheet, EntryChip(entry), 97, 71 + 16 * k, false);
  }
  const FolderRecord& folder = BattleFolder();
  // The mark is shown only when the chip in slot 0 came from the folder's regular place, and only
  // before the delete time has passed 1.
  if (Battle.DeleteTime <= 1 && folder.RegularFlag != 0 && Battle.Hand[0] >= 0 &&
      ChipSelect.Origins[0] == folder.RegularPlace) {
    DrawFrame(kBattleHudSheet, kRegularMarkFrame, 3, 143, false);
  }
  // The cursor changes colour every three frames.
  ScreenGraphics.colour() = (Frame.FrameCounter / 3) % 2 == 0 ? Rgb(255, 0, 0) : Rgb(255, 208, 0);
  if (ChipSelect.CursorRegion == kCursorUpperButton) {
    DrawOutline(90, 158, 21, 19);
    DrawOutline(89, 157, 23, 21);
  } else if (ChipSelect.CursorRegion == kCursorLowerButton) {
    DrawOutline(90, 179, 20, 12);
    DrawOutline(89, 178, 22, 14);
  } else {
    const int32_t slot = ChipSelect.CursorSlot;
    // Slot 7 is column 2 of the second row: x = 16 * 2 + 7 = 39, y = 24 + 144 = 168.
    const int32_t x = 16 * (slot % 5) + 7, y = 24 * (slot / 5) + 144;
    DrawOutline(x, y, 15, 15);
    DrawOutline(x + 1, y + 1, 13, 13);
    const int32_t entry = Battle.Hand[size_t(slot)];
    if (entry >= 0) PaintChipDetails(entry);
  }
  LoadHelpUnderCursor();
  DrawHelpText();
}

void HandleKeys() {
  uint32_t& key = Input.KeyEvent;
  switch (key) {
    case KEY_A:
      if (ChipSelect.CursorRegion == kCursorGrid) {
        // PickSlot changes nothing when it refuses, so its result only selects the sound.
        PlaySoundEffect(PickSlot(ChipSelect.CursorSlot) ? 12 : 13);
      } else {
        PlaySoundEffect(12);
        if (ChipSelect.CursorRegion == kCursorUpperButton) {
          PressUpperButton();
        } else {
          PressLowerButton();
        }
      }
      break;
    case KEY_B:
      // Takes back the latest pick. It does nothing on the lower button, so the cursor cannot be
      // left there with the discard emptied under it.
      if (ChipSelect.SelectedCount > 0 && ChipSelect.CursorRegion != kCursorLowerButton) {
        const int32_t slot = ChipSelect.SelectedSlots[size_t(--ChipSelect.SelectedCount)];
        ChipSelect.SlotStates[size_t(slot)] = kSlotSelectable;
      }
      break;
    case KEY_L:
      ChipSelect.EscapeState = kEscapeAsking;
      if (Battle.NoEscape != 0) {
        FetchMessage(kMsgNoEscape, std::nullopt, kSystemSource);
        Scene.ChoiceMode = 0;
      } else {
        FetchMessage(kMsgEscapeQuestion, std::nullopt, kSystemSource);
        // The right answer is preselected, so pressing A straight away closes the dialog without
        // trying to escape.
        Scene.ChoiceMode = 2;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void ChipSelectStep() {
  ScreenGraphics.colour() = kBlack;
  ScreenGraphics.FillRect(0, 200, 240, 40);
  // The order of these tests is the priority. After a confirmed advance both AdvanceAnim and
  // ScreenAnim are set, and the display has to finish before the closing banner. The wave banner
  // comes before the slide-in because both may find ScreenAnim negative.
  if (ChipSelect.EscapeState != kEscapeNone) {
    EscapeDialog();
  } else if (ChipSelect.AdvanceAnim >= 1) {
    AdvanceDisplay();
  } else if (Battle.WaveIndex >= 1 && Battle.DeleteTime == 0) {
    WaveBanner();
  } else if (ChipSelect.ScreenAnim < 0) {
    Opening();
  } else if (ChipSelect.ScreenAnim > 0) {
    Closing();
  } else {
    // The cursor moves first so that the painting shows its new place; the keys come last because
    // painting refreshes the slot states that PickSlot checks.
    MoveCursor(Input.KeyEvent);
    PaintBattleBackdrop();
    PaintInputState();
    HandleKeys();
  }
  // Cleared in every state, so a key pressed during an animation is dropped rather than acted on
  // when the window opens.
  Input.KeyEvent = 0;
}

}  // namespace vyr
