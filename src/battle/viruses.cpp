// Virus set-up, update, damage, deletion and rewards. The per-kind decisions are in
// virus_kinds.cpp.
#include "battle/viruses.h"

#include <algorithm>
#include <array>

#include "battle/attacks.h"
#include "battle/battle_data.h"
#include "battle/field_objects.h"
#include "battle/panels.h"
#include "resources/game_state.h"
#include "resources/skill_effects.h"
#include "runtime/frame.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace vyr {

namespace {

// Carries each virus from set-up to removal. InitVirus fills a slot and claims its panel;
// UpdateVirus then runs it frame by frame, through panel effects, the kind's decision, the attack
// countdown and the move. StartAttack only queues an attack and StepVirus only begins a move, so
// both need later UpdateVirus calls to finish. DamageVirus hands a lethal hit to DeleteVirus,
// which starts a countdown that UpdateVirus ends by freeing the slot. The virus records, the
// panels' Occupant, the attack slots and Battle's live count describe the same state and must
// change together.
bool ValidSlot(int32_t slot) {
  return slot >= 0 && slot < kVirusSlots;
}

// Indexed by MoveState: 0 is no move, 1 and 3 change the column, 2 and 4 the row.
constexpr std::array<int32_t, 5> kMoveDX = {0, -1, 0, 1, 0};
constexpr std::array<int32_t, 5> kMoveDY = {0, 0, -1, 0, 1};
constexpr std::array<const char*, 3> kVirusAnnouncements = {"AreaGrab", "CachLoad", "Reboot"};

// Kinds that keep their attack object on the field as their own, by attack variant.
bool LastingObject(int32_t kind, int32_t variant) {
  return kind == 12 || kind == 13 || kind == 15 || (kind == 26 && variant == 1) ||
         (kind == 27 && variant == 1) || (kind == 33 && variant == 2);
}

// Asks by kind alone, because StartAttack may have changed Variant since the held object was
// spawned.
bool HasLastingObjects(int32_t kind) {
  return kind == 12 || kind == 13 || kind == 15 || kind == 26 || kind == 27 || kind == 33;
}

// The next live virus of the same kind after `slot`, cyclically, or -1.
int32_t NextOfKind(const VirusRecord& v) {
  // Offsets from 1 to kVirusSlots - 1 visit every other slot once and never v's own; the modulo
  // wraps from the last slot to slot 0.
  for (int32_t i = 1; i < kVirusSlots; ++i) {
    const VirusRecord& w = Viruses.Slots[size_t((v.Slot + i) % kVirusSlots)];
    if (w.Alive && w.HP > 0 && w.Kind == v.Kind) return w.Slot;
  }
  return -1;
}

void RemoveAttached(VirusRecord& v) {
  if (v.AttachedSlot >= 0) {
    const int32_t slot = v.AttachedSlot;
    // Forgotten before the removal, so the record never names a slot that has been given up.
    v.AttachedSlot = -1;
    RemoveAttack(slot);
  }
}

void FreePanels(VirusRecord& v) {
  // Column and Row are not enough here: during a move the virus has already claimed the target
  // panel while they still name the old one.
  for (PanelRecord& p : BattleField.Panels) {
    if (p.Occupant == kOccupantVirus + v.Slot) {
      p.Occupant = 0;
      if (!v.Floating) BreakCrackedPanel(p);
    }
  }
}

void PanelEffectsOnVirus(VirusRecord& v) {
  PanelRecord& p = PanelAt(v.Column, v.Row);
  if (p.PendingDamage > 0) {
    const int32_t damage = p.PendingDamage;
    // Cleared before the hit is applied, so one stored damage strikes once even when the virus is
    // invincible and the hit fails.
    p.PendingDamage = 0;
    SpawnAttackAnywhere(kEffectExplosion, v.Column, v.Row, 0, kOwnerEffect);
    DamageVirus(v.Slot, 1, damage, 0);
  }
  if (!v.Alive || v.HP <= 0) return;
  const int32_t frame = Frame.FrameCounter;
  // Type 0 brings no invincibility or stagger, so poison can take 1 HP again two frames later.
  // Healing uses the odd frames.
  if (p.Status == kPanelPoison && frame % 2 == 0) DamageVirus(v.Slot, 0, 1, 0);
  if (p.Status == kPanelHealing && frame % 2 != 0 && v.Element == 4) {
    v.HP = std::min(v.MaxHP, v.HP + 1);
  }
  // The panel is used up only if the hit landed. Element 4 is weak to hit element 1, so the 50
  // becomes 100 there.
  if (v.HP > 0 && p.Status == kPanelHazard && v.Element != 1 && DamageVirus(v.Slot, 1, 50, 1) > 0) {
    p.Status = kPanelNormal;
    p.Repaint = true;
  }
}

void SpawnVirusAttack(VirusRecord& v) {
  const int32_t slot = FreeAttackSlot();
  if (SpawnAttack(slot, v.PendingAttack, v.Column, v.Row, 0, kOwnerVirus) > 0) {
    AttackObject& o = Attacks.Slots[size_t(slot)];
    o.Power = v.CurrentPower;
    o.CounterKey = v.CurrentCounterKey;
    o.VirusSlot = v.Slot;
    // A key of 0 means no match, so an attack without a key cannot use up the pending counter.
    if (v.CurrentCounterKey != 0 && v.CurrentCounterKey == Battle.PendingCounter) {
      Battle.CounterStrike = v.CurrentCounterKey;
      Battle.PendingCounter = 0;
    }
    if (o.PauseLength > 0) {
      Battle.AnnounceLength = o.PauseLength;
      Battle.AnnounceOnEnemySide = 1;
      // Variant 3 adds 1 and kinds 31 to 61 add 1: kind 5 variant 0 gives entry 0, kind 31 variant
      // 0 gives 1, kind 31 variant 3 gives 2. The cap keeps higher kinds inside the array.
      Battle.AnnouncedName = kVirusAnnouncements[size_t(std::min(2, v.Variant / 3 + v.Kind / 31))];
    }
    // The new lasting object becomes the one the virus holds; the one it held before stays on
    // the field under its own rules (for kind 12 that is its barrier, which only damage ends).
    if (LastingObject(v.Kind, v.Variant)) v.AttachedSlot = slot;
  }
  // Cleared even when the spawn failed, so an attack that finds no room is lost and not retried
  // each frame.
  v.PendingAttack = -1;
}

void AnimateMove(VirusRecord& v) {
  if (v.MoveState < 1 || v.MoveState > 4) return;
  const int32_t d = v.MoveState;
  // Both directions at the kind's speed; the move ends once the offset passes the half panel.
  const int32_t speed = std::max(1, v.Speed);
  // At speed 8 a sideways move runs 8, 16, 24 and ends on the third frame, while a vertical one
  // ends on the second at 16. The minimum speed of 1 lets a move at speed 0 still finish.
  v.SubX += kMoveDX[size_t(d)] * speed;
  v.SubY += kMoveDY[size_t(d)] * speed;
  if (v.SubX >= -20 && v.SubX <= 20 && v.SubY >= -12 && v.SubY <= 12) return;
  v.Column += kMoveDX[size_t(d)];
  v.Row += kMoveDY[size_t(d)];
  v.SubX = v.SubY = 0;
  // Must be reset before the slide below, since StepVirus sets MoveState anew for the next panel.
  v.MoveState = 0;
  // On ice a virus that is not of element 2 slides on while it can.
  if (v.Element != 2 && PanelAt(v.Column, v.Row).Status == kPanelIce) {
    StepVirus(v.Slot, kMoveDX[size_t(d)], kMoveDY[size_t(d)]);
  }
}

}  // namespace

bool InitVirus(int32_t slot, int32_t kind, int32_t column, int32_t row, int32_t level) {
  // Refusals come before any write, so a failed set-up leaves the record, the panel and the live
  // count untouched.
  if (!ValidSlot(slot) || column >= kGridColumns || !OnGrid(column, row)) return false;
  const VirusStats stats = VirusStatsFor(kind, level);
  if (!stats.Valid) {
    LogWarn("virus kind {} level {} is not in the stats table", kind, level);
    return false;
  }
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  v = VirusRecord{};
  v.Alive = 1;
  v.Slot = slot;
  v.Kind = kind;
  v.Level = level;
  v.Column = v.HomeColumn = column;
  v.Row = v.HomeRow = row;
  // A record without HP would stand unhittable for ever; it gets the least HP there is.
  v.HP = v.MaxHP = std::max(stats.HP, 10);
  v.Element = stats.Element;
  v.MoneyValue = stats.Money;
  for (size_t i = 0; i < 4; ++i) {
    v.AttackNumbers[i] = stats.AttackNumbers[i];
    v.CounterKeys[i] = stats.CounterKeys[i];
    v.AttackPowers[i] = stats.Powers[i];
    v.RewardEntries[i] = stats.RewardEntries[i];
  }
  const VirusKindInfo info = VirusKindAt(kind);
  v.Speed = info.Speed;
  v.Width = info.Width;
  v.Height = info.Height;
  v.Floating = info.Floating || kind == 11 || kind == 13 || kind == 15;
  v.Name = VirusNameFor(kind, level);
  v.PanelStatus = PanelAt(column, row).Status;
  // Matched by the single decrement in DeleteVirus; the victory countdown starts when this count
  // runs out.
  ++Battle.LiveViruses;
  PanelAt(column, row).Occupant = kOccupantVirus + slot;
  if (kind == 0) {
    for (const VirusRecord& w : Viruses.Slots) {
      // Viruses of kind 0 take turns. A newcomer that finds another live one waits at -1, which
      // does not count down by itself; DeleteVirus passes the turn on by setting 10.
      if (w.Slot != slot && w.Alive && w.Kind == 0) v.PostAttackDelay = -1;
    }
  }
  if (kind == 32) {
    const int32_t s = SpawnAttackAnywhere(kVirusAttachedObject, column, row, 0, kOwnerByAction);
    if (s >= 0) {
      Attacks.Slots[size_t(s)].VirusSlot = slot;
      v.AttachedSlot = s;
    }
  }
  return true;
}

int32_t StepVirus(int32_t slot, int32_t dx, int32_t dy) {
  if (!ValidSlot(slot)) return 0;
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  const int32_t c = v.Column + dx, r = v.Row + dy;
  if (!OnGrid(c, r)) return 0;
  PanelRecord& target = PanelAt(c, r);
  // Floating lets a virus cross panels with a status of 0 or less, but not a void panel or one
  // whose Side is 0.
  if (target.Side == 0 || target.Status == kPanelVoid || (!v.Floating && target.Status <= 0)) {
    return 0;
  }
  if (target.Occupant != 0) {
    // The push has to succeed before the claim below overwrites Occupant.
    if (PushableObjectOn(c, r) < 0 || !PushFieldObject(c, r, dx, dy)) return 0;
  }
  // The target is claimed at once, so nothing else can step there during the animation; Column and
  // Row follow only when AnimateMove finishes.
  target.Occupant = kOccupantVirus + slot;
  PanelRecord& old = PanelAt(v.Column, v.Row);
  if (old.Occupant == kOccupantVirus + slot) old.Occupant = 0;
  if (!v.Floating) BreakCrackedPanel(old);
  // Expects a step of one panel along one axis, as only those four match a direction.
  for (int32_t d = 1; d <= 4; ++d) {
    if (kMoveDX[size_t(d)] == dx && kMoveDY[size_t(d)] == dy) v.MoveState = d;
  }
  return 1;
}

void StartAttack(int32_t slot, int32_t variant) {
  if (!ValidSlot(slot) || variant < 0 || variant > 3) return;
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  const int32_t number = v.AttackNumbers[size_t(variant)];
  const int32_t chip = VirusAttackChip(number);
  // Set before the chip check, so Variant changes even when no attack follows.
  v.Variant = variant;
  if (chip < 0) return;  // an attack that names no chip makes no attack
  const VirusAttackInfo info = VirusAttackAt(number);
  v.CurrentChip = chip;
  v.CurrentPower = v.AttackPowers[size_t(variant)];
  v.CurrentCounterKey = v.CounterKeys[size_t(variant)];
  v.AttackDelay = info.Delay;
  v.Busy = std::max(info.Animation, 1);
  // With a delay of 5, five updates count down and the sixth spawns the attack; BusyFrames starts
  // at 7 and frees the virus on the seventh, one update after the spawn.
  v.BusyFrames = info.Delay + 2;
  v.PendingAttack = chip;
}

void UpdateVirus(int32_t slot) {
  if (!ValidSlot(slot)) return;
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  if (!v.Alive) return;
  if (v.Invincibility > 0) --v.Invincibility;
  if (v.HitFlash > 0) --v.HitFlash;
  if (v.DeletionTimer > 0) {
    --v.DeletionTimer;
    // The timer starts at 15, so explosions come at 12 and 9 and the last frames stay quiet.
    if (v.DeletionTimer >= 7 && v.DeletionTimer % 3 == 0) {
      SpawnAttackAnywhere(kEffectExplosion, v.Column, v.Row, 0, kOwnerEffect);
    }
    if (v.DeletionTimer == 0) {
      if (v.PostAttackDelay == -1) {
        // Has to run before Kind is cleared below, because NextOfKind compares kinds.
        const int32_t next = NextOfKind(v);
        if (next >= 0) Viruses.Slots[size_t(next)].PostAttackDelay = 10;
      }
      RemoveAttached(v);
      v.Alive = 0;
      v.Kind = 0;
      v.Column = v.Row = 0;
      v.MoveState = 0;
    }
    return;
  }
  if (!v.Hidden) PanelEffectsOnVirus(v);
  // Panel damage may just have started the deletion, and a dying virus must not act.
  if (!v.Alive || v.HP <= 0) return;
  // Stagger stops only the decision and WaitCounter; a queued attack, a move and the timers below
  // run on.
  if (v.Stagger == 0) {
    ++v.WaitCounter;
    RunVirusBehaviour(v);
  }
  if (v.PendingAttack >= 0) {
    if (v.AttackDelay <= 0) {
      SpawnVirusAttack(v);
    } else {
      --v.AttackDelay;
    }
  }
  AnimateMove(v);
  // Lowered after the test above, so a stagger of 15 skips exactly 15 decisions.
  if (v.Stagger > 0) --v.Stagger;
  if (v.PostAttackDelay > 0) {
    --v.PostAttackDelay;
    // Kind 11 follows its shot with a second object as its delay runs out.
    if (v.Kind == 11 && v.PostAttackDelay == 1) {
      const int32_t chip = VirusAttackChip(v.AttackNumbers[1]);
      const int32_t s = chip >= 0 ? SpawnAttackAnywhere(chip, v.Column, v.Row, 0, kOwnerVirus) : -1;
      if (s >= 0) Attacks.Slots[size_t(s)].Power = v.AttackPowers[1];
    }
  }
  if (v.BusyFrames > 0 && --v.BusyFrames == 0) v.Busy = 0;
  // For a delay of 10, StartAttack sets BusyFrames to 12 and the stance ends when it has dropped
  // to 8, before the attack spawns.
  if (v.Stance == 5 && v.BusyFrames < std::max(0, VirusAttackAt(v.AttackNumbers[0]).Delay - 1)) {
    v.Stance = 0;
  }
  v.PanelStatus = PanelAt(v.Column, v.Row).Status;
}

int32_t DamageVirus(int32_t slot, int32_t type, int32_t amount, int32_t hitElement) {
  if (!ValidSlot(slot)) return 0;
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  if (!v.Alive || v.HP <= 0 || Navi.HP <= 0) return 0;
  // While a chip is being announced, neither invincibility nor hiding protects, so several hits of
  // one chip can land.
  if ((v.Invincibility > 0 || v.Hidden) && Battle.ChipAnnounceTimer == 0) return 0;
  bool weak = false;
  // Weakness runs in a ring: element 1 to hit 2, 2 to 3, 3 to 4 and 4 back to 1. Element 0 has
  // none.
  if (v.Element != 0 && hitElement == v.Element % 4 + 1) {
    amount *= 2;
    weak = true;
    SpawnAttackAnywhere(kEffectWeakness, v.Column, v.Row, 0, kOwnerEffect);
  }
  // Halves after any doubling and rounds up, so 25 becomes 13 and a hit of 1 still does 1.
  if (PanelAt(v.Column, v.Row).Status == kPanelHalving) amount = (amount + 1) / 2;
  if (v.BarrierHP > 0) {
    // A hit of 50 on a barrier of 30 leaves -20, so 20 reaches the virus; a hit of exactly 30
    // breaks the barrier and passes on 0.
    v.BarrierHP -= amount;
    amount = 0;
    if (v.BarrierHP <= 0) {
      // The barrier breaks: what it could not hold passes on to the virus.
      amount = -v.BarrierHP;
      v.BarrierHP = 0;
      if (v.Kind == 12) v.Stance = 0;
      if (v.BarrierSlot >= 0) {
        const int32_t s = v.BarrierSlot;
        v.BarrierSlot = -1;
        // If the barrier was also the held object, both references go, or a later RemoveAttached
        // would remove whatever then uses that slot.
        if (v.AttachedSlot == s) v.AttachedSlot = -1;
        RemoveAttack(s);
      }
    }
  }
  // Counted before HP falls and capped by it, so overkill adds nothing.
  Battle.DamageDealt += std::min(amount, v.HP);
  if (amount > 0 && amount >= v.HP) {
    DeleteVirus(slot);
    return weak ? 2 : 1;
  }
  v.HP -= amount;
  // A hit that a barrier absorbed whole also gets here, with amount 0, and still brings
  // invincibility and stagger.
  if (type == 1) v.Invincibility = 30;
  if (type >= 1 && v.Kind != 12 && v.Kind != 13 && v.Kind != 15 && v.Kind != 32) {
    v.Stagger = type == 3 ? 25 : 15;
    if (type == 3) SpawnAttackAnywhere(kEffectParalysis, v.Column, v.Row, 0, kOwnerEffect);
  }
  if (Battle.ChipAnnounceTimer > 0) {
    // Invincibility is put aside during the announcement so that the next hit is not refused.
    v.SavedInvincibility = v.Invincibility;
    v.Invincibility = 0;
  }
  v.HitFlash = 2;
  // A hit ends the lasting object the virus holds, never its barrier: only damage breaks that.
  if (type > 0 && HasLastingObjects(v.Kind) && v.AttachedSlot >= 0 &&
      v.AttachedSlot != v.BarrierSlot) {
    RemoveAttached(v);
    v.PendingAttack = -1;
    v.Busy = v.BusyFrames = 0;
  }
  return weak ? 2 : 1;
}

void DeleteVirus(int32_t slot) {
  if (!ValidSlot(slot)) return;
  VirusRecord& v = Viruses.Slots[size_t(slot)];
  // A virus already being deleted is not deleted again: the live count falls once.
  if (!v.Alive || v.DeletionTimer > 0) return;
  v.Stance = 9;
  v.HP = 0;
  RemoveAttached(v);
  // The first deletion only opens the window; each further one while it is open adds 1 and
  // restarts it.
  if (Battle.MultiDeleteTimer > 0) ++Battle.MultiDeleteCount;
  Battle.MultiDeleteTimer = kMultiDeleteWindow;
  ++Battle.VirusesDeleted;
  if (--Battle.LiveViruses <= 0) {
    Battle.LiveViruses = 0;
    Battle.VictoryCountdown = 20;
    for (AttackObject& o : Attacks.Slots) {
      if (o.Active && (o.Owner == kOwnerVirus || o.Owner == kOwnerByAction)) RemoveAttack(o.Slot);
    }
  }
  // Set before the recursion below; together with HP 0 it stops two viruses of kind 31 or more
  // from deleting each other in turn.
  v.DeletionTimer = v.Invincibility = v.Stagger = kVirusDeletionFrames;
  v.PendingAttack = -1;
  FreePanels(v);
  if (v.Kind == 0) {
    const int32_t next = NextOfKind(v);
    if (next >= 0 && Viruses.Slots[size_t(next)].PostAttackDelay == -1) {
      Viruses.Slots[size_t(next)].PostAttackDelay = 10;
    }
  }
  if (v.Kind >= 31) {
    for (int32_t other = 1; other < kVirusSlots; ++other) {
      const VirusRecord& w = Viruses.Slots[size_t(other)];
      if (other == slot || !w.Alive || w.HP <= 0 || w.DeletionTimer > 0) continue;
      // Reset before each follower, whose own deletion then adds 1, so the count ends at 1 however
      // many go down with this virus.
      Battle.MultiDeleteCount = 0;
      DeleteVirus(other);
    }
  }
}

int32_t ChooseReward(int32_t slot, int32_t b) {
  if (!ValidSlot(slot)) return 0;
  // The slot is only checked for range; kind and entries come from Battle, since UpdateVirus
  // clears the record's Kind at removal.
  const int32_t kind = Battle.RewardKind;
  const auto& entries = Battle.RewardEntries;
  if (kind <= 20) {
    int32_t candidate = 0;
    if (b >= 11) {
      candidate = entries[0];
    } else if (b == 10) {
      candidate = entries[1];
    } else if (b >= 8) {
      candidate = entries[2];
    } else if (b >= 6) {
      candidate = entries[3];
    }
    if (candidate == 0) return 0;
    // Level 6 gives a 75 percent chance, level 10 gives 95, and level 11 or more is certain, as it
    // is with the reward skill.
    if (Skills.SkillCounts[kSkillRewardChip] > 0 || RandomBelow(100) < 5 * b + 45) {
      return candidate;
    }
    return 0;
  }
  // A navi-type win of one of the field's special encounters raises that special's progress
  // counter (at most 3): the field then offers the encounter's next version.
  const int32_t special = Battle.SpecialEncounter;
  // Cleared on reading, so one win raises the counter only once.
  Battle.SpecialEncounter = -1;
  if (special >= 0 && special < kProgressCounterCount) {
    int32_t& counter = Progress.ProgressCounters[size_t(special)];
    counter = std::min(3, counter + 1);
  }
  const int32_t n = Battle.EncounterNumber;
  if (!(n > 295 || n == 293)) return 0;
  // Below reward level 3 the first entry is given at any busting level; from 3 up the level picks
  // the entry, without a roll.
  if (Battle.RewardLevel < 3 || b > 10) return entries[0];
  if (b == 10) return entries[1];
  if (b >= 8) return entries[2];
  if (b >= 6) return entries[3];
  return 0;
}

}  // namespace vyr
