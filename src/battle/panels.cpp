// Panel rules: breaking, cracking, taking over, leaving, and the per-frame timers.
#include "battle/panels.h"

namespace vyr {

// Changes panels when they are hit or left, and runs the timers that undo those changes. HitPanel
// sets a status or hands a panel to the other side, and LeavePanel breaks a cracked one.
// UpdatePanel then counts the timers down each frame and ends by working out the shown status and
// side, which blink without altering the real ones.
bool PanelExempt(const PanelRecord& p) {
  return Battle.BattleKind == 8 && p.Column >= 4;
}

// Does not look at the occupant, so callers must clear it first, as LeavePanel does.
void BreakCrackedPanel(PanelRecord& p) {
  if (p.Status != kPanelCracked || PanelExempt(p)) return;
  p.Status = kPanelBroken;
  p.BrokenTimer = kBrokenFrames;
  p.Repaint = true;
}

namespace {

// The field object slot standing on a panel, or -1.
int32_t FieldObjectOn(const PanelRecord& p) {
  return p.Occupant >= kOccupantFieldObject && p.Occupant < kOccupantFieldObject + kFieldObjectSlots
             ? p.Occupant - kOccupantFieldObject
             : -1;
}

// `side` is the side that loses the panel. Columns 0 and 5 never change hands this way, so neither
// side can lose its last column.
void TakeOver(PanelRecord& p, int32_t side) {
  if (p.Side != side || p.Locked || PanelExempt(p)) return;
  if ((p.Side == 0 && p.Column == 0) || (p.Side == 1 && p.Column == 5)) return;
  if (p.Occupant != 0) {
    // Only the summoned objects of the side that gains the panel may stay on it.
    const int32_t object = FieldObjectOn(p);
    const bool allowed = side == 0 ? (object == 2 || object == 3) : (object == 0 || object == 1);
    if (!allowed) return;
  }
  p.Side = 1 - side;
  const int32_t home = p.Column / 3;
  for (int32_t row = 0; row < kGridRows; ++row) {
    PanelRecord& q = PanelAt(p.Column, row);
    // Every panel the new owner holds in this column gets the same timer, so they run out
    // together; on its home side the timer is 0.
    if (q.Side == p.Side) q.SideTimer = p.Side == home ? 0 : kSideFrames;
  }
}

}  // namespace

void HitPanel(PanelRecord& p, int32_t effect, int32_t side) {
  if (p.Status == kPanelVoid) return;
  if (p.Status == kPanelBroken && effect != kPanelEffectTakeOver && effect != 1) return;
  if (effect == kPanelEffectBreak || (effect == kPanelEffectCrack && p.Status == kPanelCracked)) {
    if (!PanelExempt(p)) {
      // Under an occupant the panel only cracks; it breaks later, when LeavePanel clears it.
      if (p.Occupant != 0) {
        p.Status = kPanelCracked;
      } else {
        p.Status = kPanelBroken;
        p.BrokenTimer = kBrokenFrames;
      }
    }
  } else if (effect == kPanelEffectTakeOver) {
    TakeOver(p, side);
  } else if (effect == kPanelEffectHazard) {
    p.Status = kPanelHazard;
    p.HazardTimer = kHazardFrames;
  } else if (effect == kPanelEffectCrack) {
    if (!PanelExempt(p)) p.Status = kPanelCracked;
  } else {
    p.Status = effect;
  }
  p.Repaint = true;
}

void LeavePanel(PanelRecord& p, bool keepCrack) {
  p.Occupant = 0;
  if (!keepCrack) BreakCrackedPanel(p);
}

void RefreshShownPanel(PanelRecord& p) {
  int32_t status = p.Status, side = p.Side;
  // Bit 1 of the timer flips every two frames: 7 and 6 show broken, 5 and 4 normal, 3 and 2 broken
  // again.
  if (p.Status == kPanelBroken && p.BrokenTimer > 0 && p.BrokenTimer < kBlinkFrames) {
    status = (p.BrokenTimer & 2) == 0 ? kPanelNormal : kPanelBroken;
  }
  if (p.Status == kPanelHazard && p.HazardTimer > 0 && p.HazardTimer < kBlinkFrames) {
    status = (p.HazardTimer & 2) == 0 ? kPanelNormal : kPanelHazard;
  }
  const int32_t home = p.Column / 3;
  if (p.Side != home && p.SideTimer > 0 && p.SideTimer < kSideReturnCheck) {
    side = (p.SideTimer & 2) == 0 ? home : p.Side;
  }
  if (status != p.ShownStatus || side != p.ShownSide) p.Repaint = true;
  p.ShownStatus = status;
  p.ShownSide = side;
}

namespace {

// Whether handing the column's taken panels back would leave the navi or a virus standing on
// the other side's panel: then the return waits.
bool ReturnBlocked(const PanelRecord& p) {
  const int32_t home = p.Column / 3;
  for (int32_t row = 0; row < kGridRows; ++row) {
    const PanelRecord& q = PanelAt(p.Column, row);
    if (q.Side != home && q.Occupant >= kOccupantNavi && q.Occupant < kOccupantFieldObject) {
      return true;
    }
  }
  return false;
}

}  // namespace

void UpdatePanel(PanelRecord& p) {
  if (p.BrokenTimer > 0) {
    // Something else has replaced the status, so the old timer is dropped before it can reset the
    // new status to normal.
    if (p.Status != kPanelBroken) {
      p.BrokenTimer = 0;
    } else if (--p.BrokenTimer == 0) {
      p.Status = kPanelNormal;
      p.Repaint = true;
    }
  }
  if (p.HazardTimer > 0) {
    if (p.Status != kPanelHazard) {
      p.HazardTimer = 0;
    } else if (--p.HazardTimer == 0) {
      p.Status = kPanelNormal;
      p.Repaint = true;
    }
  }
  const int32_t home = p.Column / 3;
  if (p.Side != home) {
    // The check comes just before the side starts to blink, so a blocked column holds steady, and
    // the countdown is not stopped again once past it.
    if (p.SideTimer == kSideReturnCheck && ReturnBlocked(p)) {
      // Keeps the timer where it is until the column is clear.
    } else if (p.SideTimer <= 1) {
      p.Side = home;
      p.SideTimer = 0;
      p.Repaint = true;
    } else {
      --p.SideTimer;
    }
  }
  RefreshShownPanel(p);
}

void UpdatePanels() {
  for (int32_t column = 0; column < kGridColumns; ++column) {
    for (int32_t row = 0; row < kGridRows; ++row) UpdatePanel(PanelAt(column, row));
  }
}

}  // namespace vyr
