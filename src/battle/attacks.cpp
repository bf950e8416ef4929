// Attack objects: spawning, the behaviour codes, hits, effects and removal.
#include "battle/attacks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "battle/battle_data.h"
#include "battle/field_objects.h"
#include "battle/navi.h"
#include "battle/panels.h"
#include "battle/viruses.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "runtime/random.h"

namespace vyr {

namespace {

AttackObject& Slot(int32_t slot) {
  return Attacks.Slots[size_t(slot)];
}

bool ValidSlot(int32_t slot) {
  return slot >= 0 && slot < kAttackSlots;
}

// Forward is to the right for the navi's objects (side 1) and to the left for the viruses'.
int32_t Forward(const AttackObject& o) {
  return 2 * o.Side - 1;
}

bool IsVirusSide(const AttackObject& o) {
  return o.Owner == kOwnerVirus || o.Owner == kOwnerByAction;
}

// Vertical arc of the buster-like shot, pixels by frame.
constexpr std::array<int32_t, 15> kShotArc = {0,  -2, -4, -5, -6, -6, -6, -5,
                                              -5, -4, -4, -3, -3, -2, -2};

// Neighbour offsets of the area patterns, and the patterns' masks (bit i selects offset i).
constexpr std::array<int32_t, 8> kAreaDX = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::array<int32_t, 8> kAreaDY = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr std::array<uint8_t, 6> kAreaMasks = {
    0x11,  // 1: above and below
    0x04,  // 2: the panel ahead
    0x0E,  // 3: the three panels ahead
    0xFF,  // 4: all around
    0x15,  // 5: above, ahead and below
    0x44,  // 6: ahead and behind
};

// Whether the slot is held by something that outlives its pattern (a barrier, a virus's
// attached object, the navi's glow). A counter guard is not: it lasts its pattern's lifetime.
bool IsAttached(int32_t slot) {
  if (Navi.BarrierSlot == slot || Navi.ChargeEffectSlot == slot || Navi.ParalysisSlot == slot ||
      Navi.ExtraEffectSlot == slot) {
    return true;
  }
  for (const VirusRecord& v : Viruses.Slots) {
    if (v.Alive && (v.BarrierSlot == slot || v.AttachedSlot == slot)) return true;
  }
  return false;
}

// The first live, visible virus in a row ahead of a column, or -1.
int32_t FirstVirusInRow(int32_t column, int32_t row) {
  int32_t best = -1, bestColumn = kGridColumns;
  for (const VirusRecord& v : Viruses.Slots) {
    if (v.Alive && v.HP > 0 && v.Row == row && v.Column > column && v.Column < bestColumn) {
      best = v.Slot;
      bestColumn = v.Column;
    }
  }
  return best;
}

void ChooseTarget(AttackObject& o) {
  const int32_t forward = Forward(o);
  switch (o.TargetMode) {
    case kTargetOffset:
    case kTargetColumn:
    case kTargetRowAhead:
      o.TargetColumn = o.Column + forward * o.TargetDX;
      o.TargetRow = o.Row + o.TargetDY;
      break;
    case kTargetOpponent:
      if (IsVirusSide(o)) {
        o.TargetColumn = Navi.Column;
        o.TargetRow = Navi.Row;
      } else {
        const int32_t v = FirstVirusInRow(o.Column, o.Row);
        o.TargetColumn = v >= 0 ? Viruses.Slots[size_t(v)].Column : o.Column + 3;
        o.TargetRow = o.Row;
      }
      break;
    case kTargetSelf:
      o.TargetColumn = o.Column;
      o.TargetRow = o.Row;
      break;
    case kTargetFrontColumn: {
      const int32_t otherSide = IsVirusSide(o) ? 0 : 1;
      o.TargetColumn = -1;
      o.TargetRow = o.Row;
      for (int32_t c = o.Column; c >= 0 && c < kGridColumns; c += forward) {
        if (PanelAt(c, o.Row).Side == otherSide) {
          o.TargetColumn = c;
          break;
        }
      }
      break;
    }
    default:
      o.TargetColumn = o.TargetRow = -1;
      break;
  }
}

// Spawns a child object named by its action on behalf of `parent`, with its power and side.
int32_t SpawnChild(const AttackObject& parent, int32_t action, int32_t column, int32_t row) {
  const int32_t slot = FreeAttackSlot();
  const AttackObject copy = parent;  // the pool slot may be the parent's own
  if (SpawnAttack(slot, action, column, row, copy.Value, kOwnerByAction) < 0) return -1;
  AttackObject& child = Slot(slot);
  child.Owner = copy.Owner;
  child.Side = copy.Side;
  child.Power = copy.Power;
  child.Element = copy.Element;
  child.VirusSlot = copy.VirusSlot;
  child.PauseLength = copy.PauseLength;
  ChooseTarget(child);
  return slot;
}

void SpawnEffectAt(int32_t kind, int32_t column, int32_t row) {
  SpawnAttackAnywhere(kind, column, row, 0, kOwnerEffect);
}

// Hits one panel; for objects that stand still the effect code is applied whether or not an
// actor was hit, for moving ones only on a hit (a shot does not crack every panel it passes).
bool HitPanelOf(int32_t slot, int32_t column, int32_t row, bool effectAlways) {
  AttackObject& o = Slot(slot);
  if (o.EffectCode == 26 || o.TargetMode == kTargetSelf) {
    ApplyEffect(slot, column, row);
    return false;
  }
  const int32_t effect = o.EffectCode;
  if (!effectAlways) o.EffectCode = 0;
  const bool hit = HitAt(slot, column, row);
  if (!effectAlways && o.Active) {
    o.EffectCode = effect;
    if (hit && effect != 0) ApplyEffect(slot, column, row);
  }
  return hit;
}

// Code 1: rides on the user for two frames, then flies forward with an arc, hitting the first
// actor in its way.
void ShotBehaviour(int32_t slot, int32_t speed) {
  AttackObject& o = Slot(slot);
  o.OffsetY = kShotArc[size_t(std::min(o.Frame, 14))];
  if (o.Frame < 2) {
    o.Move = 0;
    return;
  }
  o.Move = 1;
  o.SpeedU = speed;
  if (HitPanelOf(slot, o.Column, o.Row, false) && !o.Piercing) RemoveAttack(slot);
}

// Code 11: flies, then at frame 14 drops impacts on shuffled panels of the other side.
void BombardBehaviour(int32_t slot) {
  AttackObject& o = Slot(slot);
  if (o.Frame >= 2) {
    o.Move = 1;
    o.SpeedU = o.Side == 0 ? 8 : 10;
  }
  if (o.Frame < 14) return;
  const int32_t enemySide = IsVirusSide(o) ? 0 : 1;
  std::vector<int32_t> candidates;
  for (const PanelRecord& p : BattleField.Panels) {
    if (p.Side == enemySide && p.Status >= 0) candidates.push_back(p.Index);
  }
  const int32_t n = int32_t(candidates.size());
  if (n > 0) {
    for (int32_t i = 0; i < 50; ++i) {
      std::swap(candidates[size_t(RandomBelow(n))], candidates[size_t(RandomBelow(n))]);
    }
  }
  const int32_t impacts = std::min(n, std::max(1, o.HitEvery));
  const AttackObject parent = o;
  RemoveAttack(slot);
  for (int32_t i = 0; i < impacts; ++i) {
    const int32_t index = candidates[size_t(i)];
    SpawnChild(parent, kAttackImpact, index % kGridColumns, index / kGridColumns);
  }
}

// Every other code: the pattern's movement, hit frames, target and lifetime.
void PatternBehaviour(int32_t slot) {
  AttackObject& o = Slot(slot);
  const PatternInfo pattern = PatternAt(ActionAt(o.Action).Pattern);
  if (o.Frame >= o.MoveStart) {
    o.Move = pattern.Move;
    o.SpeedU = pattern.SpeedU;
    o.SpeedS = pattern.SpeedS;
  } else {
    o.Move = 0;
  }
  const bool hitFrame =
      o.Frame >= o.HitFrom &&
      (o.HitEvery == 0 ? o.Frame == o.HitFrom : (o.Frame - o.HitFrom) % o.HitEvery == 0);
  if (hitFrame) {
    bool hit = false;
    if (o.Behaviour == 5) {
      // A mine: the damage waits on the panel for whoever steps there.
      if (OnGrid(o.TargetColumn, o.TargetRow)) {
        PanelAt(o.TargetColumn, o.TargetRow).PendingDamage = o.Power;
      }
    } else if (o.TargetMode == kTargetOwnPanel) {
      hit = HitPanelOf(slot, o.Column, o.Row, false);
    } else if (o.TargetMode == kTargetColumn || o.TargetMode == kTargetFrontColumn) {
      for (int32_t row = 0; row < kGridRows && o.Active; ++row) {
        hit |= HitPanelOf(slot, o.TargetColumn, row, true);
      }
    } else if (o.TargetMode == kTargetRowAhead) {
      for (int32_t c = o.TargetColumn; c >= 0 && c < kGridColumns && o.Active; c += Forward(o)) {
        hit |= HitPanelOf(slot, c, o.TargetRow, true);
      }
    } else {
      hit = HitPanelOf(slot, o.TargetColumn, o.TargetRow, true);
    }
    if (!o.Active) return;
    if (hit && !o.Piercing && o.TargetMode == kTargetOwnPanel) {
      RemoveAttack(slot);
      return;
    }
  }
  const bool expired =
      o.Lifetime > 0 ? o.Frame + 1 >= o.Lifetime : pattern.Move == 0 && o.Frame >= o.HitFrom;
  if (expired && !IsAttached(slot)) RemoveAttack(slot);
}

// What a pattern arms as its object is made. The counter value and the guard are the navi's:
// only its own objects arm them. The guard lasts while the object does (its lifetime).
void ArmFromPattern(const AttackObject& o, const PatternInfo& pattern) {
  if (o.Owner == kOwnerNavi) {
    if (pattern.ArmCounter != 0) Battle.PendingCounter = pattern.ArmCounter;
    if (pattern.CounterGuard != 0) {
      Navi.CounterGuard = pattern.CounterGuard;
      Navi.CounterGuardSlot = o.Slot;
      Navi.CounterGuardPower = o.Power;
    }
  }
  if (pattern.SetsTrigger) Battle.KindTrigger[kTriggeredKind] = 1;
}

void MoveTail(AttackObject& o) {
  const int32_t forward = Forward(o);
  switch (o.Move) {
    case 1:
      o.SubX -= o.SpeedU;
      if (o.SubX < -19) {
        o.SubX = 20;
        o.Column += forward;
      }
      break;
    case 3:
      o.SubX += o.SpeedU;
      if (o.SubX > 19) {
        o.SubX = -20;
        o.Column -= forward;
      }
      break;
    case 2:
      o.SubY -= o.SpeedS;
      if (o.SubY < -11) {
        o.SubY = 12;
        --o.Row;
      }
      break;
    case 4:
      o.SubY += o.SpeedS;
      if (o.SubY > 11) {
        o.SubY = -12;
        ++o.Row;
      }
      break;
    default:
      break;
  }
}

}  // namespace

int32_t FreeAttackSlot() {
  for (const AttackObject& o : Attacks.Slots) {
    if (!o.Active) return o.Slot;
  }
  return kAttackSlots - 1;
}

int32_t SpawnAttack(int32_t slot, int32_t kind, int32_t column, int32_t row, int32_t value,
                    int32_t owner) {
  if (!OnGrid(column, row) || !ValidSlot(slot)) return -1;
  // The action the object takes its behaviour from; an object that names none is not made.
  int32_t action = kind;
  if (owner == kOwnerNavi) {
    if (kind < 0 || kind >= kChipDataCount) return -1;
    action = BootTables.ChipData[size_t(kind)].Action;
  }
  const ActionInfo info = ActionAt(action);
  if (!info.Valid) return -1;
  // A full pool hands over slot 29: whatever held it is unlinked first.
  if (Slot(slot).Active) RemoveAttack(slot);
  AttackObject& o = Slot(slot);
  o = AttackObject{};
  o.Slot = slot;
  o.Active = 1;
  o.Kind = kind;
  o.Action = action;
  o.Column = column;
  o.Row = row;
  o.Owner = owner;
  o.Value = value;
  if (owner == kOwnerNavi) {
    const ChipDataRecord& chip = BootTables.ChipData[size_t(kind)];
    o.Side = 1;
    o.Power = Battle.AttackPlusBonus + chip.Attack;
    o.Element = chip.Element;
    if (kind == kChipBuster || kind == kChipChargedBuster) o.Power *= Navi.AttackLevel;
    if (kind == kChipBuster && BattleEnvironment.BusterMax != 0 &&
        RankingSeries.RankingBattle == 0) {
      o.Power *= kBusterMaxFactor;
    }
    Battle.AttackPlusBonus = 0;
  } else if (owner == kOwnerVirus || owner == kOwnerByAction) {
    o.Side = 0;
  } else {
    o.Side = value == 1 ? 1 : 0;
    const int32_t cells = owner == kOwnerEffect ? 6 : 10;
    const int32_t step = owner == kOwnerEffect ? 3 : 5;
    const int32_t d = RandomBelow(cells);
    o.OffsetX = (d % (cells / 2) - cells / 4) * step;
    o.OffsetY = (d / (cells / 2)) * step;
  }
  const PatternInfo pattern = PatternAt(info.Pattern);
  o.Behaviour = pattern.Behaviour;
  o.HighlightMode = info.HighlightMode;
  o.EffectCode = info.EffectCode;
  o.KeepEffect = info.KeepEffect;
  o.Piercing = info.Piercing;
  o.SecondaryKind = info.SecondaryKind;
  o.PauseLength = info.PauseLength;
  o.HitType = info.HitType;
  o.TargetMode = pattern.TargetMode;
  o.TargetDX = pattern.TargetDX;
  o.TargetDY = pattern.TargetDY;
  o.Lifetime = pattern.Lifetime;
  o.HitFrom = pattern.HitFrom;
  o.HitEvery = pattern.HitEvery;
  o.MoveStart = pattern.MoveStart;
  o.Sprite = pattern.Sprite;
  o.Layer = pattern.Layer;
  ChooseTarget(o);
  ArmFromPattern(o, pattern);
  ++Battle.SpawnCounter;
  return 1;
}

int32_t SpawnAttackAnywhere(int32_t kind, int32_t column, int32_t row, int32_t value,
                            int32_t owner) {
  const int32_t slot = FreeAttackSlot();
  return SpawnAttack(slot, kind, column, row, value, owner) > 0 ? slot : -1;
}

void UpdateAttack(int32_t slot, bool normalMode) {
  if (!ValidSlot(slot)) return;
  AttackObject& o = Slot(slot);
  if (!o.Active || (!normalMode && o.PauseLength == 0)) return;
  if (o.Owner == kOwnerEffect || o.Owner == kOwnerWideEffect) {
    // Effects run no behaviour; they only live out their frames (the painter does not end
    // them, so a battle run without painting clears them the same way).
    const int32_t life = o.Lifetime > 0 ? o.Lifetime : kEffectFrames;
    if (++o.Frame >= life && !IsAttached(slot)) RemoveAttack(slot);
    return;
  }
  if (!OnGrid(o.Column, o.Row)) {
    RemoveAttack(slot);
    return;
  }
  switch (o.Behaviour) {
    case 0:
      break;
    case 1:
      ShotBehaviour(slot, 10);
      break;
    case 8:
      o.Move = 1;
      o.SpeedU = 40;
      if (HitPanelOf(slot, o.Column, o.Row, false) && !o.Piercing) RemoveAttack(slot);
      break;
    case 11:
      BombardBehaviour(slot);
      break;
    default:
      PatternBehaviour(slot);
      break;
  }
  if (!o.Active) return;
  if (o.Behaviour == 0) {
    // No behaviour: a plain marker that lives out its pattern's frames.
    if (o.Frame + 1 >= std::max(o.Lifetime, kEffectFrames) && !IsAttached(slot)) {
      RemoveAttack(slot);
      return;
    }
  }
  if ((o.HighlightMode == 2 || (o.HighlightMode == 3 && (o.Frame & 2) == 0)) &&
      OnGrid(o.TargetColumn, o.TargetRow)) {
    PanelAt(o.TargetColumn, o.TargetRow).Highlight = 1;
  }
  MoveTail(o);
  ++o.Frame;
}

bool HitAt(int32_t slot, int32_t column, int32_t row) {
  if (!ValidSlot(slot)) return false;
  AttackObject& o = Slot(slot);
  if (!o.Active || !OnGrid(column, row) || o.Owner == kOwnerEffect || o.Owner == kOwnerWideEffect ||
      o.EffectCode == 26) {
    return false;
  }
  PanelRecord& p = PanelAt(column, row);
  // Element 3 on ice and element 1 on a healing panel hit double; only the healing panel is
  // used up by it (the ice stays).
  const bool onIce = o.Element == 3 && p.Status == kPanelIce;
  const bool onHealing = o.Element == 1 && p.Status == kPanelHealing;
  const int32_t amount = (onIce || onHealing ? 2 : 1) * o.Power;
  bool hit = false;
  const int32_t fieldObject =
      p.Occupant >= kOccupantFieldObject ? p.Occupant - kOccupantFieldObject : -1;
  if (IsVirusSide(o)) {
    if (Navi.Column == column && Navi.Row == row && Navi.HP > 0 && !o.HasHit) {
      if (Navi.CounterGuard != 0 && o.Power > 0) {
        // The guard answers in place of the hit.
        const int32_t guard = Navi.CounterGuard;
        const int32_t answer = guard == 2 ? kGuardAnswerWide : kGuardAnswer;
        for (int32_t dy = guard == 3 ? -1 : 0; dy <= (guard == 3 ? 1 : 0); ++dy) {
          const int32_t s = SpawnAttackAnywhere(answer, column, row + dy, 1, kOwnerByAction);
          if (s >= 0) {
            Slot(s).Owner = kOwnerNavi;
            Slot(s).Side = 1;
            Slot(s).Power = Navi.CounterGuardPower;
          }
        }
        if (guard != 1) {
          const int32_t guardSlot = Navi.CounterGuardSlot;
          Navi.CounterGuard = 0;
          if (guardSlot >= 0) RemoveAttack(guardSlot);
        }
        RemoveAttack(slot);
        return true;
      }
      if (Navi.Invincibility > 0 && Battle.ChipAnnounceTimer == 0) return false;
      if (Battle.PendingCounter == 5 && Navi.Barrier == 0) {
        // A dodge: the navi slips away and strikes the first live virus.
        Navi.Invincibility = 10;
        Navi.HitFlash = 1;
        Battle.PendingCounter = 0;
        for (const VirusRecord& v : Viruses.Slots) {
          if (v.Alive && v.HP > 0) {
            DamageVirus(v.Slot, 1, 10 * Navi.AttackLevel, 0);
            break;
          }
        }
        return true;
      }
      DamageNavi(o.HitType, amount, o.Element);
      SpawnEffectAt(kEffectHit, column, row);
      o.HasHit = 1;
      hit = true;
    } else if (fieldObject >= 0 && fieldObject < kFieldObjectSlots) {
      const FieldObject& f = FieldObjects.Slots[size_t(fieldObject)];
      if (f.Active && f.Column == column && f.Row == row && !f.Protected) {
        DamageFieldObject(fieldObject, amount, o.Power >= 100);
        hit = true;
      }
    }
  } else {
    const int32_t virus = p.Occupant - kOccupantVirus;
    if (virus >= 0 && virus < kVirusSlots) {
      const VirusRecord& v = Viruses.Slots[size_t(virus)];
      if (v.Alive && v.HP > 0 && !v.Hidden) {
        DamageVirus(virus, o.HitType, amount, o.Element);
        hit = true;
      }
    } else if (fieldObject >= 0 && fieldObject < kFieldObjectSlots &&
               FieldObjects.Slots[size_t(fieldObject)].Active) {
      DamageFieldObject(fieldObject, amount, o.Power >= 100);
      hit = true;
    }
  }
  if (hit && onHealing) {
    p.Status = kPanelNormal;
    p.Repaint = true;
  }
  if (o.Active && o.EffectCode != 0) ApplyEffect(slot, column, row);
  return hit;
}

void ApplyEffect(int32_t slot, int32_t column, int32_t row) {
  if (!ValidSlot(slot) || !OnGrid(column, row)) return;
  AttackObject& o = Slot(slot);
  const int32_t code = o.EffectCode;
  const bool navis = !IsVirusSide(o);
  if (code >= 1 && code <= 6) {
    const uint8_t mask = kAreaMasks[size_t(code - 1)];
    o.EffectCode = 0;  // the neighbours take the hit without spreading it further
    for (int32_t i = 0; i < 8; ++i) {
      if ((mask >> i & 1) == 0) continue;
      const int32_t c = column + kAreaDX[size_t(i)] * Forward(o), r = row + kAreaDY[size_t(i)];
      if (!OnGrid(c, r)) continue;
      PanelRecord& p = PanelAt(c, r);
      if (o.Element == 2 && p.Status == kPanelHazard) p.Status = kPanelNormal;
      if (o.Element == 1 && p.Status == kPanelHealing) p.Status = kPanelNormal;
      p.Repaint = true;
      if (!HitAt(slot, c, r) && o.SecondaryKind > 0 && p.Occupant == 0)
        SpawnChild(o, o.SecondaryKind, c, r);
      if (!o.Active) return;
    }
    o.EffectCode = code;
    return;
  }
  PanelRecord& p = PanelAt(column, row);
  switch (code) {
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      HitPanel(p, code - 7, o.Side);
      break;
    case 16:
      Navi.SavedInvincibility = 90;
      break;
    case 17:
      if (navis) {
        if (Navi.BarrierSlot >= 0 && Navi.BarrierSlot != slot) {
          const int32_t old = Navi.BarrierSlot;
          Navi.BarrierSlot = -1;
          RemoveAttack(old);
        }
        Navi.Barrier = o.Power;
        Navi.BarrierSlot = slot;
      } else {
        // A virus's barrier goes to the virus that raised it (slot 0 when none is named).
        const int32_t owner = o.VirusSlot >= 0 && o.VirusSlot < kVirusSlots ? o.VirusSlot : 0;
        VirusRecord& v = Viruses.Slots[size_t(owner)];
        if (v.BarrierSlot >= 0 && v.BarrierSlot != slot) {
          const int32_t old = v.BarrierSlot;
          v.BarrierSlot = -1;
          RemoveAttack(old);
        }
        v.BarrierHP = o.Power;
        v.BarrierSlot = slot;
      }
      break;
    case 18:
      if (navis) {
        for (VirusRecord& v : Viruses.Slots) {
          if (v.Kind == 12 || v.BarrierSlot < 0) continue;
          const int32_t old = v.BarrierSlot;
          v.BarrierHP = 0;
          v.BarrierSlot = -1;
          RemoveAttack(old);
        }
      } else if (Navi.BarrierSlot >= 0) {
        const int32_t old = Navi.BarrierSlot;
        Navi.Barrier = 0;
        Navi.BarrierSlot = -1;
        RemoveAttack(old);
      }
      break;
    case 19:
      Battle.GaugeRate = 2;
      break;
    case 20:
      Battle.CustomGauge = 128;
      break;
    case 26:
      if (navis) {
        ++Battle.RecoveryUsed;
        Navi.HP = std::min(Navi.MaxHP, Navi.HP + o.Power);
      }
      break;
    case 27:
      for (VirusRecord& v : Viruses.Slots) {
        if (v.Alive && v.HP > 0 && v.Row == o.Row && v.Kind != 12 && v.Kind != 13 && v.Kind != 15 &&
            v.Kind != 32) {
          v.Stagger = 25;
          v.MoveState = 0;
          v.SubX = v.SubY = 0;
        }
      }
      break;
    case 28:
      if (!navis && Battle.NextChipIndex >= 0) {
        Battle.NextChipIndex -= Battle.UseCount;
        if (Battle.NextChipIndex < -1) Battle.NextChipIndex = -1;
        ComputeChipGrouping();
      }
      break;
    case 29:
      if (OnGrid(column + Forward(o), row))
        SpawnChild(o, kFollowUpObject, column + Forward(o), row);
      break;
    default:
      break;
  }
  if (code >= 7 && !o.KeepEffect && o.Behaviour != 65) o.EffectCode = 0;
}

void RemoveAttack(int32_t slot) {
  if (!ValidSlot(slot)) return;
  AttackObject& o = Slot(slot);
  o.Active = 0;
  for (VirusRecord& v : Viruses.Slots) {
    // Only the reference goes: the barrier's HP is the virus's and ends when damage breaks it.
    if (v.BarrierSlot == slot) {
      v.BarrierSlot = -1;
      if (v.Kind == 12) v.Stance = 0;
    }
    if (v.AttachedSlot == slot) v.AttachedSlot = -1;
  }
  if (Navi.ChargeEffectSlot == slot) Navi.ChargeEffectSlot = -1;
  if (Navi.ParalysisSlot == slot) Navi.ParalysisSlot = -1;
  if (Navi.ExtraEffectSlot == slot) Navi.ExtraEffectSlot = -1;
  if (Navi.CounterGuardSlot == slot) {
    Navi.CounterGuardSlot = -1;
    Navi.CounterGuard = 0;
  }
  if (Navi.BarrierSlot == slot) {
    Navi.BarrierSlot = -1;
    Navi.Barrier = 0;
  }
  if (o.Behaviour == 5 && OnGrid(o.TargetColumn, o.TargetRow)) {
    PanelAt(o.TargetColumn, o.TargetRow).PendingDamage = 0;
  }
}

}  // namespace vyr
