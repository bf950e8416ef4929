// The navi's battle logic.
#include "battle/navi.h"

#include <algorithm>
#include <array>

#include "battle/attacks.h"
#include "battle/battle_data.h"
#include "battle/field_objects.h"
#include "battle/panels.h"
#include "resources/skill_effects.h"
#include "runtime/frame.h"

namespace vyr {

namespace {

// Carries the navi through a battle frame on the shared Navi and Battle records. Using the buster
// or a chip only sets up an action: an animation, a spawn delay and a pending attack number.
// UpdateNavi later replays a deferred use, applies the panel underfoot, moves the navi and lets
// the pending attack out once its delay has run. A hit that causes a reaction drops the requested
// move, the pending attack and the charge.
constexpr std::array<int32_t, 5> kChargedShotChips = {1, 209, 210, 211, 212};
// Index 0 is no move, so a MoveRequest of 1 to 4 indexes both tables directly.
constexpr std::array<int32_t, 5> kMoveDX = {0, -1, 0, 1, 0};
constexpr std::array<int32_t, 5> kMoveDY = {0, 0, -1, 0, 1};

bool HasSkill(int32_t kind) {
  return Skills.SkillCounts[size_t(kind)] > 0;
}

void StartHitReaction() {
  Navi.MoveRequest = 0;
  Navi.PendingAttack = -1;
  Navi.ActionAnim = kHitReactionAnim;
  // Stagger must be set before the call, as the reaction's length is taken from it here.
  Navi.ActionFrames = std::max(Navi.Stagger, 1);
  Navi.AnimStep = 0;
  RemoveChargeEffect();
  Navi.ChargeCounter = 0;
}

void FollowNavi(int32_t slot) {
  if (slot < 0 || slot >= kAttackSlots) return;
  AttackObject& o = Attacks.Slots[size_t(slot)];
  if (!o.Active) return;
  o.Column = Navi.Column;
  o.Row = Navi.Row;
  o.SubX = o.SubY = 0;
}

void PanelEffectsOnNavi() {
  PanelRecord& p = PanelAt(Navi.Column, Navi.Row);
  if (p.PendingDamage > 0) {
    const int32_t damage = p.PendingDamage;
    // Cleared before the damage is dealt, so a stored hit is spent even when DamageNavi refuses
    // it.
    p.PendingDamage = 0;
    DamageNavi(1, damage, 0);
    SpawnAttackAnywhere(kEffectHit, Navi.Column, Navi.Row, 0, kOwnerEffect);
  }
  const int32_t frame = Frame.FrameCounter;
  if (p.Status == kPanelPoison && frame % 2 == 0) DamageNavi(0, 1, 0);
  if (p.Status == kPanelHealing && frame % 2 != 0 && Navi.Element == 4) {
    Navi.HP = std::min(Navi.MaxHP, Navi.HP + 1);
  }
  // Only a hit that landed uses up the panel, and one absorbed by the barrier counts as landed.
  // Element 4 takes 100 instead of 50, since 4 % 4 + 1 is 1. UpdatePanel drops the leftover
  // HazardTimer.
  if (p.Status == kPanelHazard && Navi.Element != 1 && DamageNavi(1, 50, 1)) {
    SpawnAttackAnywhere(kEffectFireHit, Navi.Column, Navi.Row, 0, kOwnerEffect);
    p.Status = kPanelNormal;
    p.Repaint = true;
  }
}

// A step spans two frames: a request of 3 is tested and becomes 8, and the next call performs it
// as 8 - 5 = 3. Moves under way come first, so a request accepted further down cannot finish in
// the same call.
void MoveNavi() {
  if (Navi.MoveRequest >= 6 && Navi.MoveRequest <= 9) {
    const int32_t d = Navi.MoveRequest - 5;
    TryMove(kMoveDX[size_t(d)], kMoveDY[size_t(d)], 1);
    const bool onIce = PanelAt(Navi.Column, Navi.Row).Status == kPanelIce;
    // Only a leftward slide pushes a field object out of its way; any other stops at it.
    const int32_t c = Navi.Column + kMoveDX[size_t(d)], r = Navi.Row + kMoveDY[size_t(d)];
    const bool objectAhead =
        OnGrid(c, r) && PanelAt(c, r).Occupant >= kOccupantFieldObject && d != 1;
    if (Navi.Element != 2 && onIce && !objectAhead &&
        TryMove(kMoveDX[size_t(d)], kMoveDY[size_t(d)], 2)) {
      // Keeps sliding: the same move runs again next frame.
    } else {
      Navi.MoveRequest = 0;
    }
  }
  if (Navi.MoveRequest >= 1 && Navi.MoveRequest <= 4 && Navi.ActionAnim == 0) {
    const int32_t d = Navi.MoveRequest;
    if (Navi.Stun > 0 || !TryMove(kMoveDX[size_t(d)], kMoveDY[size_t(d)], 0)) {
      Navi.MoveRequest = 0;
    } else {
      Navi.MoveRequest += 5;
    }
  }
}

// Waits while the navi staggers. With an AttackDelay of 2, two calls count it down and the third
// spawns the attack.
void SpawnPendingAttack() {
  if (Navi.PendingAttack < 0 || Navi.Stagger != 0) return;
  if (Navi.AttackDelay <= 0) {
    // UseChip has already regrouped the queue for the next chip, so this attack's own bonus is
    // swapped in for the spawn and the next chip's is put back afterwards.
    const int32_t saved = Battle.AttackPlusBonus;
    Battle.AttackPlusBonus = Navi.UseBonus;
    const int32_t slot =
        SpawnAttackAnywhere(Navi.PendingAttack, Navi.Column, Navi.Row, 1, kOwnerNavi);
    Battle.AttackPlusBonus = saved;
    Navi.UseBonus = 0;
    Navi.PendingAttack = -1;
    if (slot >= 0 && Attacks.Slots[size_t(slot)].PauseLength > 0) {
      const AttackObject& o = Attacks.Slots[size_t(slot)];
      Battle.AnnounceLength = o.PauseLength;
      Battle.AnnounceOnEnemySide = 0;
      Battle.AnnouncedName = o.Kind >= 0 && o.Kind < kChipNumberCount
                                 ? BootTables.ChipData[size_t(o.Kind)].Name
                                 : std::string();
    }
    return;
  }
  --Navi.AttackDelay;
}

}  // namespace

// Levels outside 1 to 5 count as the nearest one, so the result runs from 37 at level 1 down to 17
// at level 5.
int32_t ChargeTime() {
  return 42 - 5 * std::clamp(Navi.ChargeLevel, 1, 5);
}

int32_t ChargedShotChip(int32_t element) {
  return element >= 0 && element <= 4 ? kChargedShotChips[size_t(element)] : 1;
}

void RemoveChargeEffect() {
  if (Navi.ChargeEffectSlot >= 0) {
    const int32_t slot = Navi.ChargeEffectSlot;
    Navi.ChargeEffectSlot = -1;
    RemoveAttack(slot);
  }
}

void StartChargeEffect(bool full) {
  RemoveChargeEffect();
  const int32_t slot = SpawnAttackAnywhere(full ? kChargeGlowFull : kChargeGlow, Navi.Column,
                                           Navi.Row, 1, kOwnerEffect);
  if (slot >= 0) Navi.ChargeEffectSlot = slot;
}

void BusterStep(bool bHeld) {
  // A deferred shot still needs its record in the buster slot, so no new shot may overwrite it
  // meanwhile.
  if (Navi.DeferredUse >= 0 || Navi.Stun > 0 || Navi.HP <= 0) return;
  // Below zero the counter is the pause after a shot: from -4, four calls pass, with B held or
  // not, before charging can start.
  if (Navi.ChargeCounter < 0) {
    ++Navi.ChargeCounter;
    return;
  }
  const int32_t chargeTime = ChargeTime();
  if (bHeld) {
    // The counter stops at chargeTime + 1, which is what a charged release needs: at level 1 the
    // full glow starts on 37 and the counter rests at 38.
    if (Navi.ActionAnim == 0 && Navi.ChargeCounter <= chargeTime && !Battle.ChipUsedThisFrame) {
      if (Navi.ChargeCounter == 4) StartChargeEffect(false);
      if (Navi.ChargeCounter == chargeTime) StartChargeEffect(true);
      ++Navi.ChargeCounter;
    }
    return;
  }
  if (Navi.ChargeCounter > 0) {
    const int32_t chip =
        Navi.ChargeCounter > chargeTime ? ChargedShotChip(Navi.Element) : kChipBuster;
    Battle.ChipQueue[kBusterQueueSlot] = BootTables.ChipData[size_t(chip)];
    // UseChip reads its record through NextChipIndex, so the index points at the buster slot for
    // the call and then returns to the chip queue's place.
    const int32_t saved = Battle.NextChipIndex;
    Battle.NextChipIndex = kBusterQueueSlot;
    UseChip(0);
    if (Battle.NextChipIndex == kBusterQueueSlot) Battle.NextChipIndex = saved;
    // Must follow UseChip, which zeroes the counter when it accepts the shot.
    Navi.ChargeCounter = -4;
    ++Battle.ShotsFired;
  }
}

// The queue is used from the highest index down, and records of class 4 and above on top are
// skipped. A class 1 chip above a class 4 record of Attack 10 and a class 5 one of 30 gets a bonus
// of 40 and a UseCount of 3. For a class 0 chip the class 5 record ends the run, leaving 10 and 2.
void ComputeChipGrouping() {
  Battle.UseCount = 1;
  Battle.AttackPlusBonus = 0;
  int32_t top = Battle.NextChipIndex;
  while (top >= 0 && Battle.ChipQueue[size_t(top)].Class >= 4) --top;
  if (top < 0) return;
  Battle.NextChipIndex = top;
  const int32_t cls = Battle.ChipQueue[size_t(top)].Class;
  int32_t consumed = 0;
  for (int32_t i = top - 1; i >= 0 && cls <= 1; --i) {
    const int32_t c = Battle.ChipQueue[size_t(i)].Class;
    if (!(c == 4 || (cls == 1 && c == 5))) break;
    Battle.AttackPlusBonus += Battle.ChipQueue[size_t(i)].Attack;
    ++consumed;
  }
  Battle.UseCount = 1 + consumed;
}

void UseChip(int32_t) {
  const int32_t index = Battle.NextChipIndex;
  // An attack still to come out keeps the navi from starting another (after an announcement
  // has stilled its animation, the attack is still pending).
  if (Navi.ActionAnim != 0 || Navi.PendingAttack >= 0 || index < 0 || index > kBusterQueueSlot ||
      Navi.Stun > 0 || Navi.HitLock > 0 || Navi.HP <= 0) {
    return;
  }
  // A use during a step is kept, and UpdateNavi tries it again each frame until the step or slide
  // has ended.
  if (Navi.MoveRequest >= 6) {
    Navi.DeferredUse = index;
    return;
  }
  const ChipDataRecord& record = Battle.ChipQueue[size_t(index)];
  RemoveChargeEffect();
  Navi.ChargeCounter = 0;
  const ActionInfo action = ActionAt(record.Action);
  // 0 means idle and 1 is the hit reaction, so an action takes at least 2.
  Navi.ActionAnim = std::max(action.Animation, 2);
  Navi.ActionFrames = action.SpawnDelay + kActionTailFrames;
  Navi.AnimStep = 0;  // every action starts at its first step
  Navi.AttackDelay = action.SpawnDelay;
  Navi.PendingAttack = record.Number;
  Navi.PendingChipSlot = index;
  // Must be read before ComputeChipGrouping replaces the bonus with the next chip's.
  Navi.UseBonus = index <= 4 && record.Class <= 2 ? Battle.AttackPlusBonus : 0;
  if (index <= 4) {
    // Passes the chip and the records grouped with it: from index 4 with a UseCount of 3, the next
    // is 1. An index of -1 means nothing is left.
    Battle.NextChipIndex -= Battle.UseCount;
    if (Battle.NextChipIndex < -1) Battle.NextChipIndex = -1;
    ComputeChipGrouping();
    ++Battle.ChipsUsed;
  }
  Navi.DeferredUse = -1;
  Battle.ChipUsedThisFrame = true;
}

void RequestNaviMove(int32_t direction) {
  if (direction < 1 || direction > 4 || Navi.ActionAnim != 0 || Navi.MoveRequest >= 6) return;
  Navi.MoveRequest = direction;
}

// Modes 0 and 1 really push an object out of the way, while mode 2 only reports that it may be
// pushed. The panel can change between the test and the move a frame later, so mode 1 repeats
// every check.
int32_t TryMove(int32_t dx, int32_t dy, int32_t mode) {
  const int32_t c = Navi.Column + dx, r = Navi.Row + dy;
  if (!OnGrid(c, r)) return 0;
  PanelRecord& target = PanelAt(c, r);
  // Floating crosses holes, never a missing panel.
  if (target.Side != 0 || target.Status == kPanelVoid || (!Navi.Floating && target.Status < 1)) {
    return 0;
  }
  if (target.Occupant != 0 && target.Occupant != kOccupantNavi) {
    if (PushableObjectOn(c, r) < 0) return 0;
    if (mode == 2) return 1;
    if (!PushFieldObject(c, r, dx, dy)) return 0;
  }
  if (mode == 2) return 1;
  if (mode == 1) {
    PanelRecord& old = PanelAt(Navi.Column, Navi.Row);
    target.Occupant = kOccupantNavi;
    ++Battle.TimesMoved;
    if (old.Occupant == kOccupantNavi) old.Occupant = 0;
    if (!Navi.Floating && old.Status == kPanelCracked &&
        (Battle.BattleKind != 8 || old.Column <= 3)) {
      old.Status = kPanelBroken;
      old.BrokenTimer = kBrokenFrames;
      old.Repaint = true;
    }
    Navi.Column = c;
    Navi.Row = r;
  }
  // In mode 1 the position has already changed, so the effect appears on the new panel; in mode 0
  // it marks the one being left.
  SpawnAttackAnywhere(kEffectMove, Navi.Column, Navi.Row, 1, kOwnerEffect);
  return 1;
}

// Weakness doubles the amount first, then the panel halves it, then a barrier takes it; HP is
// touched only without a barrier.
bool DamageNavi(int32_t type, int32_t amount, int32_t hitElement) {
  if (amount == 0 || Navi.HP <= 0 || Battle.VictoryCountdown > 0 ||
      (Navi.Invincibility > 0 && Battle.ChipAnnounceTimer == 0)) {
    return false;
  }
  if (Navi.Element != 0 && hitElement == Navi.Element % 4 + 1) {
    amount *= 2;
    SpawnAttackAnywhere(kEffectWeakness, Navi.Column, Navi.Row, 1, kOwnerEffect);
  }
  // Rounds up, so 25 becomes 13 and a hit of 1 stays 1.
  if (PanelAt(Navi.Column, Navi.Row).Status == kPanelHalving) amount = (amount + 1) / 2;
  if (Navi.Barrier > 0) {
    // A barrier absorbs the whole hit that breaks it: with 10 left, a hit of 50 costs no HP.
    Navi.Barrier -= amount;
    if (Navi.Barrier <= 0) {
      Navi.Barrier = 0;
      const int32_t slot = Navi.BarrierSlot;
      Navi.BarrierSlot = -1;
      if (slot >= 0) RemoveAttack(slot);
    }
    return true;
  }
  Battle.DamageTaken += std::min(amount, Navi.HP);
  const int32_t staggerBefore = Navi.Stagger;
  if (amount >= Navi.HP) {
    // At 1 HP the skill no longer helps.
    if (HasSkill(kSkillSurvive) && Navi.HP >= 2) {
      Navi.HP = 1;
    } else {
      // The deletion starts; the hit itself still counts and sets its timers below.
      Navi.HP = 0;
      Battle.DeletionStep = -1;
      Navi.DeathTimer = 16;
      Navi.Invincibility = Navi.Stagger = 16;
      StartHitReaction();
    }
  } else {
    Navi.HP -= amount;
  }
  if (type == 1) {
    Navi.Invincibility = 30;
    Navi.Stagger = 15;
  } else if (type == 2) {
    Navi.Stagger = 15;
  } else if (type == 3) {
    Navi.Stagger = 25;
    const int32_t slot =
        SpawnAttackAnywhere(kEffectParalysis, Navi.Column, Navi.Row, 1, kOwnerEffect);
    if (slot >= 0) Navi.ParalysisSlot = slot;
  }
  if (type >= 1 && type <= 3) ++Battle.TimesDamaged;
  // While a chip is announced the invincibility is set aside, so further hits can still land.
  if (Battle.ChipAnnounceTimer > 0) {
    Navi.SavedInvincibility = Navi.Invincibility;
    Navi.Invincibility = 0;
  }
  if (amount > 0) Navi.HitFlash = 1;
  if (type >= 1 && type <= 3) {
    if (type != 3 && HasSkill(kSkillNoFlinch)) {
      Navi.Stagger = staggerBefore;
    } else {
      StartHitReaction();
    }
  }
  return true;
}

void UpdateNavi() {
  if (Navi.DeferredUse >= 0) {
    const int32_t saved = Battle.NextChipIndex;
    Battle.NextChipIndex = Navi.DeferredUse;
    Navi.DeferredUse = -1;
    const int32_t used = Battle.NextChipIndex;
    UseChip(0);
    // The buster slot lies outside the chip queue, so the old index returns; after a chip, UseChip
    // has advanced the index itself.
    if (used == kBusterQueueSlot) Battle.NextChipIndex = saved;
  }
  if (Navi.HitLock > 0) --Navi.HitLock;
  if (Navi.Stun > 0) --Navi.Stun;
  if (Navi.HitFlash > 0) --Navi.HitFlash;
  // A deleted navi only plays out its explosions: the return skips panels, movement and attacks
  // until DeletionStep becomes 1.
  if (Navi.DeathTimer > 0) {
    if (Navi.DeathTimer == 16 || Navi.DeathTimer == 12 || Navi.DeathTimer == 9) {
      SpawnAttackAnywhere(kEffectExplosion, Navi.Column, Navi.Row, 1, kOwnerEffect);
    }
    if (Navi.DeathTimer <= 6 && Navi.Invincibility > 0) --Navi.Invincibility;
    if (--Navi.DeathTimer == 0) Battle.DeletionStep = 1;
    return;
  }
  Navi.PreviousColumn = Navi.Column;
  Navi.PreviousRow = Navi.Row;
  PanelEffectsOnNavi();
  if (Navi.HP <= 0) return;
  // Moving comes before spawning, so the attack starts from the new panel, and the attached
  // effects follow last to end up there too.
  MoveNavi();
  SpawnPendingAttack();
  FollowNavi(Navi.ChargeEffectSlot);
  FollowNavi(Navi.BarrierSlot);
  FollowNavi(Navi.ParalysisSlot);
  FollowNavi(Navi.ExtraEffectSlot);
  if (Navi.Invincibility > 0) --Navi.Invincibility;
  if (Navi.Stagger > 0 && --Navi.Stagger == 0 && Navi.ParalysisSlot >= 0) {
    const int32_t slot = Navi.ParalysisSlot;
    Navi.ParalysisSlot = -1;
    RemoveAttack(slot);  // the paralysis shows only while the reaction lasts
  }
  // The action animation's frames run here rather than in the painter, so that a battle
  // stepped without painting frees the navi the same way.
  if (Navi.ActionAnim != 0 && --Navi.ActionFrames <= 0) {
    Navi.ActionAnim = 0;
    Navi.ActionFrames = 0;
    Navi.AnimStep = 0;
  }
}

}  // namespace vyr
