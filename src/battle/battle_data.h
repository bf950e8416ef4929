// How the engine reads the decoded game tables: the action table (animation, spawn delay,
// effect and pattern of each action), the attack patterns, the virus stats and per-kind data,
// and the field-object kinds. Every index from data is bounded here.
#pragma once

#include <cstdint>
#include <string>

namespace vyr {

// One action: what a chip or attack does when used and what object it puts on the field.
struct ActionInfo {
  bool Valid = false;
  int32_t Pattern = 0;    // attack pattern number
  int32_t Animation = 0;  // action animation of the user
  int32_t SpawnDelay = 0;
  int32_t EffectCode = 0;
  int32_t HighlightMode = 0;
  int32_t HitType = 1;
  bool KeepEffect = false;
  bool Piercing = false;
  int32_t PauseLength = 0;
  int32_t SecondaryKind = 0;
};
// The action record `action`; an index outside the table gives an invalid, empty action.
ActionInfo ActionAt(int32_t action);

// How an attack object moves and hits.
enum TargetMode : int32_t {
  kTargetOwnPanel = 0,  // hits the panel it stands on (shots)
  kTargetOffset = 1,    // a fixed panel ahead of where it was spawned
  kTargetOpponent = 2,  // the opponent's panel at spawn (the navi, or the first virus in the row)
  kTargetSelf = 3,      // the panel of its user (recoveries, barriers)
  kTargetColumn = 4,    // the three panels of the column at the offset
  kTargetRowAhead = 5,  // every panel ahead in the row
  kTargetFrontColumn = 6,  // the three panels of the other side's first column in its row
};

// Where an attack object is drawn: with the actors of its row (the field pass), on the panels
// under every actor (behind, then ground), or over every actor (overlay).
enum AttackLayer : int32_t {
  kLayerRow = 0,
  kLayerBehind = 1,
  kLayerGround = 2,
  kLayerOverlay = 3,
};

struct PatternInfo {
  int32_t Behaviour = 0;
  int32_t TargetMode = kTargetOwnPanel;
  int32_t Lifetime = 0;  // frames; 0: until it leaves the grid (moving) or after its hit
  int32_t Sprite = 0;    // animation (or, without one, frame) of the attack sheet: 0..63
  int32_t Layer = kLayerRow;
  int32_t TargetDX = 0, TargetDY = 0;
  int32_t HitFrom = 0, HitEvery = 0;
  int32_t Move = 0, SpeedU = 0, SpeedS = 0, MoveStart = 0;
  // What the object arms as it is made (the navi's objects): the counter value that a virus
  // attack of that counter key answers with a counter strike (5: a dodge), and the counter
  // guard 1..3 that answers the next virus hit while the object lasts.
  int32_t ArmCounter = 0, CounterGuard = 0;
  bool SetsTrigger = false;  // sets the trigger flag of kind 2 (its attack 1 follows)
};
// Pattern `pattern`; outside the table the empty pattern (behaviour 0).
PatternInfo PatternAt(int32_t pattern);

struct VirusStats {
  bool Valid = false;
  int32_t HP = 0, Money = 0, Element = 0;
  int32_t CounterKeys[4] = {}, Powers[4] = {}, AttackNumbers[4] = {}, RewardEntries[4] = {};
};
// Stats of kind and level; invalid for a kind outside the table.
VirusStats VirusStatsFor(int32_t kind, int32_t level);
std::string VirusNameFor(int32_t kind, int32_t level);

// Per-kind data: move speed, drawing size and flags (floating, hidden at start).
struct VirusKindInfo {
  int32_t Speed = 10, Width = 40, Height = 24;
  bool Floating = false;
};
VirusKindInfo VirusKindAt(int32_t kind);

// Per attack number: frames from the start of the attack to the spawn, and the animation.
struct VirusAttackInfo {
  int32_t Delay = 0, Animation = 0;
};
VirusAttackInfo VirusAttackAt(int32_t attackNumber);

// First chip number of the virus attacks: attack n spawns chip 188 + n.
inline constexpr int32_t kVirusAttackChipBase = 188;
// The chip of attack n, or -1 when it lies outside the chip records or the action table.
int32_t VirusAttackChip(int32_t attackNumber);

// Field-object kinds: a packed word each (HP / 10, two sprite parameters, lifetime / 10, four
// flags). The table is the engine's own.
struct FieldObjectKindInfo {
  int32_t HP = 0, Sprite = 0, SpriteRow = 0, Lifetime = 0;
  bool Pushable = false, Protected = false, Fires = false, Sturdy = false;
};
FieldObjectKindInfo FieldObjectKindAt(int32_t kind);

}  // namespace vyr
