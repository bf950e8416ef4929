// One engine step of a battle's action phase, without drawing: keys, buster, viruses, navi,
// field objects, attack objects, panels, the victory countdown, the gauge and the multi-delete
// window, in the frame's order. The battle scene calls it and then paints; tests and the
// simulator call it alone.
#pragma once

#include <cstdint>

namespace vyr {

enum class StepResult : int32_t {
  kContinue = 0,
  kOpenChipSelect,  // R or L with a full gauge: the chip selection screen is to open
  kAnnouncement,    // an attack asked for a pause: ChipAnnounceTimer is 1
  kVictory,         // the victory countdown ended: the ending banner starts (VictoryCountdown -20)
  kNaviDeleted,     // the navi's deletion animation ended (DeletionStep 1)
};

// The action frame. `keyEvent` is consumed as the frame consumes it; `heldKeys` are the keys
// held this frame.
StepResult StepActionFrame(uint32_t& keyEvent, uint32_t heldKeys);
// One frame of a running chip announcement, without drawing: paused objects run, and the
// announcement ends AnnounceLength + 4 frames after it began.
void StepAnnouncement();
// Sets the running animations back to idle and saves the invincibility timers (the start of an
// announcement or of the chip selection).
void SettleAnimations();
// Fires a counter strike that is due; true when it started an announcement.
bool CheckCounterStrike();
// The busting level of a won battle: `deleteTime` in 1/300 s, with the battle's kind, hits
// taken, moves and multi-delete bonus.
int32_t BustingLevel(int32_t deleteTime);

}  // namespace vyr
