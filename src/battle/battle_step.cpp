// The action frame and the announcement frame of the engine.
#include "battle/battle_step.h"

#include "battle/attacks.h"
#include "battle/battle_state.h"
#include "battle/field_objects.h"
#include "battle/navi.h"
#include "battle/panels.h"
#include "battle/viruses.h"
#include "runtime/keys.h"
#include "runtime/sound.h"

namespace vyr {

namespace {

// Advances the battle one frame at a time, in two modes that share the Battle record.
// StepActionFrame takes keys, then moves viruses, navi, field objects, attacks and panels, and
// finally the gauge and clocks. When AnnounceLength or CounterStrike asks for an announcement, it
// settles the animations and returns early. StepAnnouncement then advances only the attack objects
// until the announcement ends and the saved invincibility is restored.
constexpr int32_t kGaugeFull = 128;
constexpr int32_t kBannerFrames = 15;

void HandleKeys(uint32_t& keyEvent) {
  // The key is left unconsumed here, as are keys without a case below; StepActionFrame looks for R
  // and L afterwards.
  if (Battle.VictoryCountdown != 0 || Battle.DeletionStep != 0) return;
  switch (keyEvent) {
    case KEY_A:
      // With a use already deferred the press is still consumed, but uses no chip.
      if (Navi.DeferredUse < 0) UseChip(0);
      keyEvent = 0;
      break;
    case KEY_RIGHT:
      RequestNaviMove(3);
      keyEvent = 0;
      break;
    case KEY_LEFT:
      RequestNaviMove(1);
      keyEvent = 0;
      break;
    case KEY_UP:
      RequestNaviMove(2);
      keyEvent = 0;
      break;
    case KEY_DOWN:
      RequestNaviMove(4);
      keyEvent = 0;
      break;
    default:
      break;
  }
}

bool AnnouncementAsked() {
  if (Battle.AnnounceLength == 0) return false;
  // A non-zero length is the request itself. The timer starts at 1 because StepAnnouncement
  // ignores 0.
  Battle.AnnounceLength += 20;
  Battle.ChipAnnounceTimer = 1;
  return true;
}

// The banner's place in the frame: a banner started later in this frame shows from the next
// one, and its last frame still shows the count it ends.
void StepMultiDelete() {
  Battle.MultiDeleteShown = 0;
  if (Battle.MultiDeleteBanner > 0) {
    // A count of 2 gives a bonus of 2, a count of 3 gives 4. The bonus outlives the banner, and
    // BustingLevel reads it.
    Battle.MultiDeleteBonus = 2 * Battle.MultiDeleteCount - 2;
    Battle.MultiDeleteShown = Battle.MultiDeleteCount;
    if (--Battle.MultiDeleteBanner == 0) Battle.MultiDeleteCount = 1;
  }
}

}  // namespace

void SettleAnimations() {
  // Every running animation goes back to idle; an attack already under way still comes out
  // (its pending object is kept), and the timers are kept for the restore.
  Navi.ActionAnim = 0;
  Navi.ActionFrames = 0;
  Navi.AnimStep = 0;
  Navi.SavedInvincibility = Navi.Invincibility;
  for (VirusRecord& v : Viruses.Slots) {
    // Saved before the skip below, because StepAnnouncement restores every slot, dead ones too.
    v.SavedInvincibility = v.Invincibility;
    if (!v.Alive || v.DeletionTimer > 0) continue;
    v.Busy = v.BusyFrames = 0;
    if (v.Stance == 5) v.Stance = 0;
    v.AnimStep = 0;
  }
}

bool CheckCounterStrike() {
  // Values over 99 mark a strike whose announcement has already begun. While slot 0 is hidden the
  // request simply stays pending.
  if (Battle.CounterStrike == 0 || Battle.CounterStrike > 99 || Viruses.Slots[0].Hidden) {
    return false;
  }
  int32_t first = -1;
  for (const VirusRecord& v : Viruses.Slots) {
    if (!v.Alive || v.HP <= 0) continue;
    const int32_t slot =
        SpawnAttackAnywhere(94 + Battle.CounterStrike, v.Column, v.Row, -2, kOwnerByAction);
    SpawnAttackAnywhere(kGuardAnswer, v.Column, v.Row, 2, kOwnerEffect);
    if (first < 0) first = slot;
  }
  // The first strike object sets the length for all; without one the announcement lasts the bare
  // 20.
  Battle.AnnounceLength = (first >= 0 ? Attacks.Slots[size_t(first)].PauseLength : 0) + 20;
  Battle.ChipAnnounceTimer = 1;
  const int32_t chip = 114 + Battle.CounterStrike;
  Battle.AnnouncedName = chip < kChipNumberCount ? BootTables.ChipData[size_t(chip)].Name : "";
  // Strike 1 becomes 101, which keeps this check from starting it again; StepAnnouncement
  // subtracts the 100.
  Battle.CounterStrike += 100;
  return true;
}

StepResult StepActionFrame(uint32_t& keyEvent, uint32_t heldKeys) {
  Battle.ChipUsedThisFrame = false;
  HandleKeys(keyEvent);
  if (Battle.VictoryCountdown == 0 && Battle.DeletionStep == 0 &&
      (keyEvent == KEY_R || keyEvent == KEY_L)) {
    // Consumed even when the gauge is not full, so an early press is not kept for later.
    keyEvent = 0;
    if (Battle.CustomGauge == kGaugeFull) {
      SettleAnimations();
      return StepResult::kOpenChipSelect;
    }
  }
  if (Battle.VictoryCountdown == 0 && Battle.DeletionStep >= 0) {
    BusterStep((heldKeys & KEY_B) != 0);
  }
  for (int32_t s = 0; s < kVirusSlots; ++s) UpdateVirus(s);
  // Asked after the viruses and again after the navi, since either may request it. Returning here
  // skips the rest of the frame, so gauge and clocks stand still.
  if (AnnouncementAsked()) {
    SettleAnimations();
    return StepResult::kAnnouncement;
  }
  if (CheckCounterStrike()) {
    SettleAnimations();
    return StepResult::kAnnouncement;
  }
  UpdateNavi();
  if (AnnouncementAsked()) {
    SettleAnimations();
    return StepResult::kAnnouncement;
  }
  for (int32_t s = 0; s < kFieldObjectSlots; ++s) UpdateFieldObject(s);
  for (int32_t s = 0; s < kAttackSlots; ++s) UpdateAttack(s, true);
  UpdatePanels();
  StepMultiDelete();
  // Tested before the victory countdown, so a navi deleted in the same frame as the last virus
  // loses.
  if (Battle.DeletionStep == 1) return StepResult::kNaviDeleted;
  if (Battle.VictoryCountdown > 0) {
    if (Battle.MultiDeleteCount > 1 && Battle.MultiDeleteBanner == 0) {
      Battle.MultiDeleteBanner = kBannerFrames;
    }
    // Compares the value before the decrement, so victory comes on the frame that starts at 11.
    // The -20 stays non-zero, which keeps the keys locked, yet is not positive, so victory is not
    // reported twice.
    if (Battle.VictoryCountdown-- == 11) {
      PlayMusic(5);
      Battle.VictoryCountdown = -20;
      return StepResult::kVictory;
    }
    return StepResult::kContinue;
  }
  Battle.CustomGauge += Battle.GaugeRate;
  if (Battle.CustomGauge >= kGaugeFull) {
    if (Battle.CustomGauge > kGaugeFull) PlaySoundEffect(11);
    // Held at exactly 128 because the R and L check tests for equality.
    Battle.CustomGauge = kGaugeFull;
  }
  if (Battle.MultiDeleteTimer > 0 && --Battle.MultiDeleteTimer == 0) {
    if (Battle.MultiDeleteCount > 1) {
      if (Battle.MultiDeleteBanner == 0) Battle.MultiDeleteBanner = kBannerFrames;
    } else {
      Battle.MultiDeleteCount = 1;
    }
  }
  ++Battle.BattleFrame;
  ++Battle.DeleteTime;
  return StepResult::kContinue;
}

// Adds time, damage, multi-delete and movement parts. For kind 0 with t = 2000, one hit, a bonus
// of 2 and two moves: 6 + 0 + 2 + 1 = 9. From four hits on the damage part stays at -3.
int32_t BustingLevel(int32_t t) {
  int32_t time = 4;
  if (Battle.BattleKind == 0) {
    time = t < 1500 ? 7 : t < 3600 ? 6 : t < 10800 ? 5 : 4;
  } else {
    time = t < 9000 ? 10 : t < 12000 ? 8 : t < 15000 ? 6 : 4;
  }
  const int32_t d = Battle.TimesDamaged;
  const int32_t damage = d < 5 ? 1 - d : -3;
  return time + damage + Battle.MultiDeleteBonus + (Battle.TimesMoved < 3 ? 1 : 0);
}

void StepAnnouncement() {
  const int32_t a = Battle.ChipAnnounceTimer;
  if (a <= 0) return;
  Battle.ChipAnnounceTimer = a + 1;
  for (int32_t s = 0; s < kAttackSlots; ++s) UpdateAttack(s, false);
  // Frame 16 always comes before the end, as the shortest strike announcement has length 20 and
  // closes at 24.
  if (Battle.CounterStrike > 99 && a == 16) {
    // An AttackLevel of 3 gives a base of 150.
    int32_t damage = 10 * Navi.AttackLevel * 5;
    const int32_t strike = Battle.CounterStrike - 100;
    for (VirusRecord& v : Viruses.Slots) {
      if (!v.Alive || v.HP <= 0) continue;
      PanelRecord& p = PanelAt(v.Column, v.Row);
      if (strike == 1 && p.Status == kPanelHealing) {
        damage *= 2;
        p.Status = kPanelNormal;
      } else if (strike == 2 && p.Status == kPanelHazard) {
        p.Status = kPanelNormal;
      } else if (strike == 3 && p.Status == kPanelIce) {
        damage *= 2;
      }
      p.Repaint = true;
      DamageVirus(v.Slot, 1, damage, strike);
      v.HitFlash = 0;  // the strike shows as its own effect, not as a hit's blink
    }
    Battle.CounterStrike = 0;
  }
  // The timer rises by one per call, so this equality is met once: a length of 60 ends at 64.
  if (a - Battle.AnnounceLength == 4) {
    for (AttackObject& o : Attacks.Slots) {
      if (o.Active && o.PauseLength > 0) RemoveAttack(o.Slot);
    }
    Navi.Invincibility = Navi.SavedInvincibility;
    for (VirusRecord& v : Viruses.Slots) v.Invincibility = v.SavedInvincibility;
    Battle.ChipAnnounceTimer = 0;
    // Must return to 0, or the next action frame would take it for a new request.
    Battle.AnnounceLength = 0;
  }
}

}  // namespace vyr
