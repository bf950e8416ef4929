// What each virus kind decides to do in a frame: when to move, where, and which attack to
// start. L is the level (0..3); a kind "waits" w frames between decisions.
#include <algorithm>
#include <array>
#include <vector>

#include "battle/attacks.h"
#include "battle/navi.h"
#include "battle/viruses.h"
#include "runtime/random.h"

namespace vyr {

namespace {

constexpr std::array<int32_t, 4> kDirDX = {-1, 0, 1, 0};  // left, up, right, down
constexpr std::array<int32_t, 4> kDirDY = {0, -1, 0, 1};

// Whether the kind may decide now: its wait has run, nothing is under way, and no pair partner
// or post-attack delay holds it. Acting resets the wait.
bool Ready(VirusRecord& v, int32_t wait) {
  if (v.WaitCounter < wait || v.MoveState != 0 || v.PostAttackDelay != 0 || v.PendingAttack >= 0 ||
      v.Busy != 0) {
    return false;
  }
  v.WaitCounter = 0;
  return true;
}

void Attack(VirusRecord& v, int32_t variant, int32_t postDelay) {
  StartAttack(v.Slot, variant);
  v.PostAttackDelay = postDelay;
}

// Steps towards the navi's row; attacks when aligned or when the step fails. True on attack.
bool Approach(VirusRecord& v, int32_t variant, int32_t postDelay) {
  if (Navi.Row < v.Row && StepVirus(v.Slot, 0, -1)) return false;
  if (Navi.Row > v.Row && StepVirus(v.Slot, 0, 1)) return false;
  Attack(v, variant, postDelay);
  return true;
}

// A random direction, then the next, the opposite and the previous one. A virus standing in
// `avoidColumn` does not take the random direction when it would keep it there (a step along
// the column); the other three may.
bool Wander(VirusRecord& v, int32_t avoidColumn = -1) {
  const int32_t d = RandomBelow(4);
  for (int32_t i : {0, 1, 2, 3}) {
    const size_t dir = size_t((d + i) % 4);
    if (i == 0 && v.Column == avoidColumn && v.Column + kDirDX[dir] == avoidColumn) continue;
    if (StepVirus(v.Slot, kDirDX[dir], kDirDY[dir])) return true;
  }
  return false;
}

// Counts a move towards the kind's next attack; true when the count is reached.
bool CountMove(VirusRecord& v, int32_t movesBeforeAttack) {
  if (v.MovesLeft <= 0) v.MovesLeft = std::max(1, movesBeforeAttack);
  return --v.MovesLeft <= 0;
}

// Warp a random 1..3 times, then a random variant of the kind's list.
struct NaviKind {
  int32_t wait;                    // before the level is taken off
  int32_t levelStep;               // wait - levelStep x L
  int32_t delay;                   // post-attack delay before the level
  int32_t delayStep;               // delay - delayStep x L
  std::array<int8_t, 4> variants;  // -1 unused
  int8_t rowOnlyVariant;           // offered only when the navi stands in the virus's row (-1 none)
};
// Kinds 21..33. 21, 22, 30 and 31 take the waits and delays they are known by; the others are
// this game's own, inside 30 - 2L .. 45 - 2L.
constexpr std::array<NaviKind, 13> kNaviKinds = {{
    {15, 2, 36, 6, {0, 1, -1, -1}, 1},   // 21
    {10, 1, 30, 4, {0, 1, 2, -1}, 2},    // 22
    {12, 2, 32, 2, {0, 1, -1, -1}, -1},  // 23
    {12, 2, 34, 2, {0, 1, 2, -1}, 0},    // 24
    {12, 2, 36, 2, {0, 1, -1, -1}, 1},   // 25
    {12, 2, 38, 2, {0, 1, -1, -1}, -1},  // 26: variant 1 leaves a lasting object
    {12, 2, 40, 2, {0, 1, 2, -1}, 2},    // 27: variant 1 leaves a lasting object
    {12, 2, 42, 2, {0, 1, 2, 3}, 3},     // 28
    {12, 2, 45, 2, {0, 1, -1, -1}, 0},   // 29
    {12, 2, 25, 2, {0, 1, 2, -1}, -1},   // 30
    {8, 1, 10, 1, {0, 1, -1, -1}, -1},   // 31
    {12, 2, 30, 2, {0, 1, 2, -1}, 1},    // 32
    {12, 2, 44, 2, {0, 1, 2, -1}, 2},    // 33: variant 2 leaves a lasting object
}};

void NaviTypeBehaviour(VirusRecord& v) {
  const NaviKind& k = kNaviKinds[size_t(std::clamp(v.Kind, 21, 33) - 21)];
  const int32_t L = v.Level;
  if (!Ready(v, std::max(1, k.wait - k.levelStep * L))) return;
  if (v.Phase == 0) v.Phase = 1 + std::max(0, RandomBelow(3));  // warps before the attack
  if (v.DecisionCounter < v.Phase) {
    ++v.DecisionCounter;
    WarpVirus(v, false, false);
    return;
  }
  v.DecisionCounter = 0;
  v.Phase = 0;
  std::vector<int32_t> offered;
  for (int8_t variant : k.variants) {
    if (variant < 0) continue;
    if (variant == k.rowOnlyVariant && Navi.Row != v.Row) continue;
    offered.push_back(variant);
  }
  const int32_t pick = RandomBelow(int32_t(offered.size()));
  if (pick < 0) return;
  Attack(v, offered[size_t(pick)], std::max(1, k.delay - k.delayStep * L));
}

void PairTrigger(VirusRecord& v) {
  for (int32_t i = 1; i < kVirusSlots; ++i) {
    VirusRecord& w = Viruses.Slots[size_t((v.Slot + i) % kVirusSlots)];
    if (w.Alive && w.HP > 0 && w.Kind == v.Kind) {
      w.PostAttackDelay = 10;
      v.PostAttackDelay = -1;
      return;
    }
  }
}

}  // namespace

bool WarpVirus(VirusRecord& v, bool avoidNaviRow, bool backColumnOnly) {
  std::vector<int32_t> free;
  for (const PanelRecord& p : BattleField.Panels) {
    if (p.Side != 1 || p.Status <= 0 || p.Occupant != 0) continue;
    if (avoidNaviRow && p.Row == Navi.Row) continue;
    if (backColumnOnly && p.Column != 5) continue;
    free.push_back(p.Index);
  }
  const int32_t pick = RandomBelow(int32_t(free.size()));
  if (pick < 0) return false;  // nowhere to go: stays, and it still counts as a move
  SpawnAttackAnywhere(kEffectMove, v.Column, v.Row, 0, kOwnerEffect);
  PanelRecord& old = PanelAt(v.Column, v.Row);
  if (old.Occupant == kOccupantVirus + v.Slot) old.Occupant = 0;
  const int32_t index = free[size_t(pick)];
  v.Column = index % kGridColumns;
  v.Row = index / kGridColumns;
  v.SubX = v.SubY = 0;
  PanelAt(v.Column, v.Row).Occupant = kOccupantVirus + v.Slot;
  return true;
}

void RunVirusBehaviour(VirusRecord& v) {
  const int32_t L = v.Level;
  switch (v.Kind) {
    case 0:
      if (Ready(v, 17 - 2 * L) && Approach(v, 0, 0)) PairTrigger(v);
      break;
    case 1:
      if (v.Phase == 0) {
        if (Navi.Row == v.Row && v.PostAttackDelay == 0 && v.PendingAttack < 0) {
          v.Phase = 1;
          v.Variant = 1;
          v.Stance = 1;  // alert
          v.DecisionCounter = 40;
        }
      } else if (--v.DecisionCounter <= 0) {
        v.Phase = 0;
        v.Stance = 0;
        Attack(v, 0, 40 - 4 * L);
      }
      break;
    case 2:
      if (!Ready(v, 14)) break;
      if (Battle.KindTrigger[kTriggeredKind]) {
        Battle.KindTrigger[kTriggeredKind] = 0;
        Attack(v, 1, 25);
      } else if (Navi.Row != v.Row) {
        if (!StepVirus(v.Slot, 0, Navi.Row < v.Row ? -1 : 1)) StepVirus(v.Slot, -1, 0);
      } else {
        Attack(v, 0, 25 - 3 * L);
      }
      break;
    case 3:
      if (!Ready(v, 14 - 2 * L)) break;
      if (v.DecisionCounter < 3 - L / 2 && v.Row != Navi.Row) {
        ++v.DecisionCounter;
        WarpVirus(v, false, false);
      } else {
        v.DecisionCounter = 0;
        Attack(v, 0, 10);
      }
      break;
    case 4:
      if (!Ready(v, 8)) break;
      ++v.DecisionCounter;
      if (v.DecisionCounter % 16 == 0 && Navi.Row != v.Row) {
        StepVirus(v.Slot, 0, Navi.Row < v.Row ? -1 : 1);
      } else {
        Wander(v);
      }
      if (CountMove(v, RandomBelow(4) - L / 2 + 4)) Attack(v, 0, 10);
      break;
    case 5:
      if (!Ready(v, 7)) break;
      Wander(v);
      if (CountMove(v, RandomBelow(3) - L / 2 + 4)) Attack(v, 0, std::max(1, 15 - 3 * L));
      break;
    case 6:
      if (!Ready(v, 14)) break;
      if (v.Phase == 0 && !StepVirus(v.Slot, 0, 1)) v.Phase = 1;
      if (v.Phase == 1 && !StepVirus(v.Slot, 0, -1)) {
        v.Phase = 0;
        StepVirus(v.Slot, 0, 1);
      }
      if (CountMove(v, RandomBelow(3) - L / 2 + 3)) Attack(v, 0, 35 - 5 * L);
      break;
    case 7:
      if (!Ready(v, 11)) break;
      if (v.Phase == 0) {
        v.Phase = 1;
        v.MovesLeft = 1 + std::max(0, RandomBelow(3));
      }
      if (v.MovesLeft > 0) {
        --v.MovesLeft;
        Wander(v);
      } else if (Approach(v, 0, 35 - 4 * L)) {
        v.Phase = 0;
      }
      break;
    case 8:
      if (Ready(v, 35 - 2 * L)) {
        Attack(v, 0, 45 - 2 * L);
        v.Stance = 5;  // the shield is up while the attack winds up
      }
      break;
    case 9:
      if (Ready(v, 40 - 5 * L)) Attack(v, 0, 40 - 5 * L);
      break;
    case 10:
      if (!Ready(v, 8)) break;
      Wander(v, 4);  // from column 4 its first choice leads out of that column
      if (CountMove(v, RandomBelow(3) - L / 2 + 3)) Attack(v, 0, std::max(1, 20 - 3 * L));
      break;
    case 11:
      if (!Ready(v, 11)) break;
      if (v.Phase == 0) {
        if (v.Row < 2 && StepVirus(v.Slot, 0, 1)) break;
        Attack(v, 0, 35);
        v.Phase = 1;
      } else {
        if (v.Row > 0 && StepVirus(v.Slot, 0, -1)) break;
        Attack(v, 0, 25);
        v.Phase = 0;
      }
      break;
    case 12:
      // Raises its barrier once; while it holds, the variant turns every 8 frames and each
      // turn to variant 0 is an attack. Once damage has broken it the virus stands bare.
      if (v.Phase == 0) {
        v.Phase = 1;
        Attack(v, 1, 8);
        v.Stance = 2;
      } else if (v.BarrierHP > 0 && Ready(v, 8)) {
        v.Variant ^= 1;
        if (v.Variant == 0) Attack(v, 0, 8);
      }
      break;
    case 13:
      if (v.Phase == 0) {
        if (++v.DecisionCounter >= 9) {
          v.Phase = 1;
          v.WaitCounter = 0;
          Attack(v, 0, 10);
        }
      } else if (Ready(v, 20)) {
        Attack(v, 0, 10);
      }
      break;
    case 14:
      if (!Ready(v, 14)) break;
      if (v.DecisionCounter < 4) {
        const int32_t restriction = v.DecisionCounter / 4 + 1 + (v.DecisionCounter == 3 ? 1 : 0);
        WarpVirus(v, restriction == 1, restriction == 2);
        ++v.DecisionCounter;
      } else {
        v.DecisionCounter = 0;
        Attack(v, 0, 45 + 16 * ((L + 2) / 3));
      }
      break;
    case 15:
      if (!Ready(v, 25)) break;
      // Approaches; aligned it marks the navi's panel first. A step that fails attacks too.
      if (Navi.Row == v.Row) {
        SpawnAttackAnywhere(kEffectMove, Navi.Column, Navi.Row, 0, kOwnerEffect);
        Attack(v, 0, 15);
      } else if (!StepVirus(v.Slot, 0, Navi.Row < v.Row ? -1 : 1)) {
        Attack(v, 0, 15);
      }
      break;
    case 16: {
      const int32_t t = Battle.DeleteTime;
      if (t % 4 == 0) {
        const int32_t kind = L % 2 == 1 ? kEffectConveyorRight : kEffectConveyorLeft;
        SpawnAttackAnywhere(kind, 0, (t % 12) / 4, 0, kOwnerEffect);
      }
      // Once in every 20 frames, within its first 5, an idle navi is carried one column.
      if (t % 20 < 5 && v.Phase != t / 20 && Navi.ActionAnim == 0 && Navi.MoveRequest == 0) {
        v.Phase = t / 20;
        TryMove(L % 2 == 1 ? 1 : -1, 0, 1);
      }
      break;
    }
    case 17:
    case 18:
    case 19:
    case 20:
      if (v.DecisionCounter == 0) v.DecisionCounter = 8 + std::max(0, RandomBelow(4));
      if (!Ready(v, v.DecisionCounter)) break;
      v.DecisionCounter = 0;
      Wander(v);
      if (CountMove(v, RandomBelow(3) - L + 6)) Attack(v, 0, std::max(1, 40 - 5 * L));
      break;
    default:
      if (v.Kind >= 21 && v.Kind <= 33) NaviTypeBehaviour(v);
      break;
  }
}

}  // namespace vyr
