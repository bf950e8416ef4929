// Battle painting.
#include "battle/battle_paint.h"

#include <algorithm>
#include <array>
#include <vector>

#include "battle/battle_data.h"
#include "battle/panels.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

namespace {

constexpr int32_t kGaugeFull = 128;

uint32_t BackgroundColour() {
  return Rgb(BattleField.Background[0], BattleField.Background[1], BattleField.Background[2]);
}

int32_t PanelX(int32_t column) {
  return 40 * column;
}
int32_t PanelY(int32_t row) {
  return 24 * row + 105;
}

// The steps of animation `anim` of `sheet`; 0 when the sheet has no such animation (or it is
// empty), so the caller falls back to a still frame.
int32_t AnimLength(int32_t sheet, int32_t anim) {
  if (sheet < 0 || sheet >= kAnimSheetCount || anim < 0 || anim >= AnimationCount(sheet)) return 0;
  const std::vector<int32_t>& frames = Sheets.AnimFrame[size_t(sheet)][size_t(anim)];
  int32_t n = 0;
  while (size_t(n) < frames.size() && frames[size_t(n)] != kAnimEnd) ++n;
  return n;
}

// The virus's animation in its kind's block: what it is doing now.
int32_t CurrentAnimSlot(const VirusRecord& v) {
  if (v.DeletionTimer > 0 || v.HP <= 0) return kVirusAnimDeleting;
  if (v.Stance == 5) return kVirusAnimShield;
  if (v.Busy != 0) {
    return v.Busy == kVirusAnimAttack2 || v.Busy == kVirusAnimAttack3 ? v.Busy : kVirusAnimAttack;
  }
  if (v.Stance == 1) return kVirusAnimAlert;
  if (v.Stance == 2) return kVirusAnimShielded;
  return kVirusAnimIdle;
}

// The still pose (frame 4 x kind + pose) a sheet without the animation shows instead.
int32_t VirusStillPose(int32_t slot) {
  switch (slot) {
    case kVirusAnimAlert:
      return 1;
    case kVirusAnimShielded:
    case kVirusAnimShield:
      return 2;
    case kVirusAnimDeleting:
      return 3;
    default:
      return 0;
  }
}

// The painting pass an object's layer draws it in.
int32_t AttackPass(const AttackObject& o) {
  switch (o.Layer) {
    case kLayerBehind:
      return -1;
    case kLayerGround:
      return 0;
    case kLayerOverlay:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

void PaintPanel(const PanelRecord& p) {
  Graphics& g = CanvasGraphics[0];
  const int32_t x = PanelX(p.Column), y = PanelY(p.Row);
  g.colour() = BackgroundColour();
  g.FillRect(x, y, 40, 24);
  const int32_t side = p.ShownSide;
  DrawFrame(kPanelSheet, 10 * side, x, y, true);
  if (p.Row == 2) DrawFrame(kPanelSheet, 10 * side + 1, x, y, true);
  // A void panel keeps its face and edge; only the status frame is left out.
  const int32_t status = p.ShownStatus;
  if (status < 0) return;
  DrawFrame(kPanelSheet, status < 3 && side == 1 ? 12 + status : 2 + status, x, y, true);
}

void RefreshPanelImage() {
  if (BattleField.RepaintAll) {
    CanvasGraphics[0].colour() = BackgroundColour();
    CanvasGraphics[0].FillRect(0, 0, 240, 240);
  }
  for (PanelRecord& p : BattleField.Panels) {
    // The panel shows what it is now, also in frames where no panel update runs (an
    // announcement's counter strike, an area grab during the ending banner).
    RefreshShownPanel(p);
    if (BattleField.RepaintAll || p.Repaint) PaintPanel(p);
    p.Repaint = false;
  }
  BattleField.RepaintAll = false;
}

void DarkenField(bool brighten, int32_t step) {
  if (!brighten) {
    if (step == 0) BattleField.SavedBackground = BattleField.Background;
    for (int32_t& c : BattleField.Background) c = c * 4 / 5;
  } else if (step == 0) {
    BattleField.Background = BattleField.SavedBackground;
  } else {
    for (int32_t& c : BattleField.Background) c = std::min(255, c * 45 / 40);
  }
  BattleField.RepaintAll = true;
  RefreshPanelImage();
}

void PaintField(int32_t pass) {
  for (PanelRecord& p : BattleField.Panels) {
    if (p.Highlight == 0) continue;
    DrawFrame(kPanelSheet, 15, PanelX(p.Column), PanelY(p.Row), false);
    p.Highlight = 0;
  }
  // The objects that lie on the panels, under every actor: the behind pass, then the ground.
  for (const AttackObject& o : Attacks.Slots) PaintAttack(o.Slot, -1);
  for (const AttackObject& o : Attacks.Slots) PaintAttack(o.Slot, 0);
  for (int32_t row = 0; row < kGridRows; ++row) {
    for (const VirusRecord& v : Viruses.Slots) {
      if (v.Alive && v.Row == row) PaintVirus(v.Slot, pass);
    }
    if (Navi.Row == row) PaintNavi(pass);
    for (const FieldObject& f : FieldObjects.Slots) {
      if (f.Active && f.Row == row) PaintFieldObject(f.Slot);
    }
    for (const AttackObject& o : Attacks.Slots) {
      if (o.Active && o.Row == row) PaintAttack(o.Slot, 1);
    }
  }
  for (const AttackObject& o : Attacks.Slots) {
    if (o.Active) PaintAttack(o.Slot, 2);
  }
  for (const VirusRecord& v : Viruses.Slots) {
    if (!v.Alive || v.Hidden || v.HP <= 0) continue;
    DrawNumber(v.HP, PanelX(v.Column) + v.SubX, 24 * v.Row + 119 + v.SubY, 40, 2, 0);
  }
  ScreenGraphics.colour() = kBlack;
  ScreenGraphics.FillRect(0, 0, 240, 40);
}

void PaintNavi(int32_t pass) {
  // The idle animation loops; an action or the hit reaction plays once and holds its last
  // step until the navi is free again (the engine restarts the step when one begins).
  int32_t anim = Navi.ActionAnim;
  int32_t n = AnimLength(kNaviSheet, anim);
  if (n == 0) {
    anim = 0;
    n = AnimLength(kNaviSheet, 0);
  }
  AnimStep step;
  if (n > 0) {
    const int32_t t = anim == 0 ? Navi.AnimStep % n : std::min(Navi.AnimStep, n - 1);
    step = AnimationStep(kNaviSheet, anim, t);
  }
  if (pass == 1) ++Navi.AnimStep;
  const bool blinkOff = Navi.Stun == 0 && (Navi.HitFlash + Navi.Invincibility % 2) != 0;
  if (blinkOff || step.frame < 0) return;
  const int32_t shake = Navi.Stagger > 0 ? Navi.Stagger % 3 : 0;
  ScreenGraphics.flipMode() = 1;
  DrawFrame(kNaviSheet, step.frame, PanelX(Navi.Column) + step.dx + shake,
            PanelY(Navi.Row) + step.dy, false);
  ScreenGraphics.flipMode() = 0;
}

void PaintChipQueue() {
  const int32_t next = Battle.NextChipIndex;
  if (next < 0 || next > 4) return;
  for (int32_t k = 0; k <= next; ++k) {
    const ChipDataRecord& chip = Battle.ChipQueue[size_t(k)];
    DrawFrame(kChipIconSheet, chip.Number, 60 + 2 * k + 40 * Navi.Column - 2 * next - 44,
              24 * Navi.Row + 60 + 2 * k - 2 * next, false);
  }
  const ChipDataRecord& top = Battle.ChipQueue[size_t(next)];
  std::string text = top.Name;
  if (top.Class <= 2) {
    text += " " + std::to_string(top.Attack);
    if (Battle.AttackPlusBonus > 0) text += "+" + std::to_string(Battle.AttackPlusBonus);
  }
  ScreenGraphics.colour() = kWhite;
  DrawStringBottom(text, 5, 216);
}

void PaintHpBox(int32_t x) {
  ScreenGraphics.colour() = kWhite;
  ScreenGraphics.FillRect(x, 42, 40, 20);
  ScreenGraphics.colour() = Navi.HP * 4 > Navi.MaxHP ? Rgb(56, 80, 104) : Rgb(204, 0, 0);
  ScreenGraphics.FillRect(x + 2, 44, 36, 16);
  DrawNumber(std::max(0, Navi.HP), x + 4, 47, 32, 0, 0);
}

void PaintVirus(int32_t slot, int32_t pass) {
  if (slot < 0 || slot >= kVirusSlots) return;
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  if (!v.Alive) return;
  // A new animation starts at its first step; every animation loops.
  const int32_t animSlot = CurrentAnimSlot(v);
  if (animSlot != v.AnimSlot) {
    v.AnimSlot = animSlot;
    v.AnimStep = 0;
  }
  const int32_t anim = kVirusAnimsPerKind * v.Kind + animSlot;
  const int32_t n = AnimLength(kVirusSheet, anim);
  AnimStep step{4 * v.Kind + VirusStillPose(animSlot), 0, 0};
  if (n > 0) step = AnimationStep(kVirusSheet, anim, v.AnimStep % n);
  if (pass == 1) ++v.AnimStep;
  if (v.HitFlash > 0 && (Frame.FrameCounter & 1) != 0) return;
  if (v.DeletionTimer > 0 && (v.DeletionTimer & 1) != 0) return;
  if (step.frame < 0) return;
  const int32_t shake = v.Stagger > 0 ? v.Stagger % 3 : 0;
  DrawFrame(kVirusSheet, step.frame, PanelX(v.Column) + v.SubX + shake + step.dx,
            PanelY(v.Row) + v.SubY + step.dy, false);
}

void PaintAttack(int32_t slot, int32_t pass) {
  if (slot < 0 || slot >= kAttackSlots) return;
  const AttackObject& o = Attacks.Slots[size_t(slot)];
  if (!o.Active || pass != AttackPass(o)) return;
  // The sprite's animation runs with the object's own frames, so a paused object stands still.
  const int32_t n = AnimLength(kAttackSheet, o.Sprite);
  AnimStep step{o.Sprite, 0, 0};
  if (n > 0) step = AnimationStep(kAttackSheet, o.Sprite, o.Frame % n);
  if (step.frame < 0) return;
  const int32_t x = PanelX(o.Column) + (o.Side == 1 ? -o.SubX : o.SubX) + o.OffsetX + step.dx;
  const int32_t y = PanelY(o.Row) + o.SubY + o.OffsetY + step.dy;
  DrawFrame(kAttackSheet, step.frame, x, y, false);
}

void PaintFieldObject(int32_t slot) {
  if (slot < 0 || slot >= kFieldObjectSlots) return;
  const FieldObject& f = FieldObjects.Slots[size_t(slot)];
  if (!f.Active) return;
  DrawFrame(kFieldObjectSheet, f.Sprite, PanelX(f.Column), PanelY(f.Row), false);
}

void PaintActionFrame() {
  RefreshPanelImage();
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  PaintField(1);
  DrawFrame(kBattleHudSheet, 0, 48, 40, false);
  const bool full = Battle.CustomGauge >= kGaugeFull;
  ScreenGraphics.colour() = !full                               ? Rgb(198, 210, 234)
                            : (Frame.FrameCounter / 3) % 2 == 0 ? Rgb(0, 248, 0)
                                                                : Rgb(248, 248, 248);
  if (Battle.CustomGauge > 0) ScreenGraphics.FillRect(56, 50, Battle.CustomGauge, 6);
  if (Battle.PendingCounter != 0) {
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom("????", 5, 76);
  }
  PaintHpBox(0);
  if (Battle.MultiDeleteShown > 0) {
    DrawFrame(kBattleHudSheet, 39 + Battle.MultiDeleteShown, 67, 65, false);
    DrawFrame(kBattleHudSheet, 43, 122, 65, false);
  }
  ScreenGraphics.colour() = kBlack;
  ScreenGraphics.FillRect(0, 0, 240, 40);
  ScreenGraphics.FillRect(0, 200, 240, 40);
  PaintChipQueue();
}

}  // namespace vyr
