// The panel grid's rules: how attacks change panels, what leaving a panel does, and the broken,
// hazard and side timers with their blinking. Drawing lives in battle_paint.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

// Effects of HitPanel besides setting a status: 0 break, 2 crack, 3 hazard, 8 change sides.
inline constexpr int32_t kPanelEffectBreak = 0;
inline constexpr int32_t kPanelEffectCrack = 2;
inline constexpr int32_t kPanelEffectHazard = 3;
inline constexpr int32_t kPanelEffectTakeOver = 8;

// In a kind-8 battle the two rightmost columns can be neither broken nor taken.
bool PanelExempt(const PanelRecord& p);
// Breaks a cracked panel that its occupant left (not an exempt one).
void BreakCrackedPanel(PanelRecord& p);

void HitPanel(PanelRecord& p, int32_t effect, int32_t side);
void LeavePanel(PanelRecord& p, bool keepCrack);
void UpdatePanel(PanelRecord& p);
// All 18 panels in the update order: column by column, back row first.
void UpdatePanels();
// The status and side the painter shows for a panel this frame.
void RefreshShownPanel(PanelRecord& p);

}  // namespace vyr
