// The battle engine's state: the panel grid, the navi, the three virus slots, the attack-object
// and field-object pools and the battle control words, each one named record, all cleared by
// ResetBattleState(). Stepping code reads and writes only these; painting is separate.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "resources/game_state.h"

namespace vyr {

inline constexpr int32_t kGridColumns = 6;
inline constexpr int32_t kGridRows = 3;
inline constexpr int32_t kPanelCount = kGridColumns * kGridRows;
inline constexpr int32_t kVirusSlots = 3;
inline constexpr int32_t kAttackSlots = 30;
inline constexpr int32_t kFieldObjectSlots = 6;
inline constexpr int32_t kQueueChips = 5;       // chips picked for a turn
inline constexpr int32_t kBusterQueueSlot = 5;  // the sixth queue record, used by the buster
inline constexpr int32_t kHandSlots = 10;
// The virus kind whose decision waits for its trigger flag (attack 1 follows it).
inline constexpr int32_t kTriggeredKind = 2;

// Panel statuses.
enum PanelStatus : int32_t {
  kPanelVoid = -1,
  kPanelBroken = 0,
  kPanelNormal = 1,
  kPanelCracked = 2,
  kPanelHazard = 3,   // fire: burns a navi that is not of element 1, then turns normal
  kPanelHealing = 4,  // heals an element-4 navi on odd frames
  kPanelIce = 5,
  kPanelPoison = 6,  // 1 damage on even frames
  kPanelHalving = 7,
};

// Panel occupants: 1 the navi, 2..4 a virus (slot + 2), 10..15 a field object (slot + 10).
inline constexpr int32_t kOccupantNavi = 1;
inline constexpr int32_t kOccupantVirus = 2;
inline constexpr int32_t kOccupantFieldObject = 10;

// Timers of the panel rules.
inline constexpr int32_t kBrokenFrames = 300;
inline constexpr int32_t kHazardFrames = 300;
inline constexpr int32_t kLayoutHazardFrames = 250;
inline constexpr int32_t kSideFrames = 450;
inline constexpr int32_t kBlinkFrames = 30;
inline constexpr int32_t kSideReturnCheck = 46;

struct PanelRecord {
  int32_t Index = 0;
  int32_t Column = 0, Row = 0;
  int32_t Side = 0;  // 0 the navi's, 1 the viruses'
  int32_t Status = kPanelNormal;
  int32_t Highlight = 0;
  int32_t BrokenTimer = 0, HazardTimer = 0, SideTimer = 0;
  int32_t Occupant = 0;
  int32_t PendingDamage = 0;
  int32_t Locked = 0;
  // What the painter shows while a timer blinks: the status (or side) drawn this frame.
  int32_t ShownStatus = kPanelNormal, ShownSide = 0;
  bool Repaint = true;  // the panel image needs this panel drawn again
  bool operator==(const PanelRecord&) const = default;
};

struct BattleFieldRecord {
  std::array<PanelRecord, kPanelCount> Panels{};
  std::array<int32_t, 3> Background{155, 255, 210};  // red, green, blue
  std::array<int32_t, 3> SavedBackground{155, 255, 210};
  bool RepaintAll = true;  // the whole panel image is filled with the background again
  bool operator==(const BattleFieldRecord&) const = default;
};
extern BattleFieldRecord BattleField;

// The navi's battle state.
struct NaviBattleState {
  int32_t Column = 1, Row = 1;
  int32_t PreviousColumn = 1, PreviousRow = 1;
  int32_t HP = 0, MaxHP = 0;
  int32_t Element = 0;
  int32_t Style = 0;
  bool Floating = false;
  int32_t MoveRequest = 0;   // 1..4 requested (left, up, right, down), 6..9 under way
  int32_t ActionAnim = 0;    // non-zero while an action animation plays: busy
  int32_t ActionFrames = 0;  // frames left of that animation
  int32_t DeferredUse = -1;
  int32_t PendingAttack = -1, AttackDelay = 0;
  int32_t PendingChipSlot = -1;  // queue record whose chip the pending attack announces
  int32_t UseBonus = 0;          // attack-plus bonus the pending attack carries
  int32_t Invincibility = 0, SavedInvincibility = 0;
  int32_t Stagger = 0;
  int32_t Stun = 0;
  int32_t HitLock = 0;
  int32_t HitFlash = 0;
  int32_t DeathTimer = 0;
  int32_t Barrier = 0, BarrierSlot = -1;
  int32_t ChargeCounter = 0;
  int32_t ChargeLevel = 1;
  int32_t AttackLevel = 1;
  int32_t RapidLevel = 1;
  int32_t ChargeEffectSlot = -1, ParalysisSlot = -1, ExtraEffectSlot = -1;
  int32_t CounterGuard = 0, CounterGuardSlot = -1, CounterGuardPower = 0;
  int32_t AnimStep = 0, AnimTimer = 0;
  bool operator==(const NaviBattleState&) const = default;
};
extern NaviBattleState Navi;

struct VirusRecord {
  int32_t Alive = 0;
  int32_t Slot = 0, Kind = 0, Level = 0;
  int32_t PendingAttack = -1, AttackDelay = 0;
  int32_t Variant = 0;
  int32_t HP = 0, MaxHP = 0, Element = 0;
  std::array<int32_t, 4> AttackNumbers{}, CounterKeys{}, AttackPowers{};
  int32_t CurrentChip = 0, CurrentCounterKey = 0, CurrentPower = 0;
  int32_t MoneyValue = 0;
  std::array<int32_t, 4> RewardEntries{};
  int32_t Column = 0, Row = 0, HomeColumn = 0, HomeRow = 0;
  int32_t SubX = 0, SubY = 0;
  int32_t MoveState = 0;  // 1..4 a move left, up, right, down under way
  int32_t Speed = 10;     // pixels per frame of a move
  int32_t WaitCounter = 0;
  int32_t PostAttackDelay = 0;  // -1: waits for its pair partner
  int32_t DeletionTimer = 0;
  int32_t Busy = 0, BusyFrames = 0;
  int32_t Invincibility = 0, SavedInvincibility = 0;
  int32_t HitFlash = 0, Stagger = 0;
  int32_t BarrierHP = 0, BarrierSlot = -1;
  int32_t AttachedSlot = -1;
  int32_t PanelStatus = kPanelNormal;
  int32_t DecisionCounter = 0, Phase = 0, MovesLeft = 0;
  bool Floating = false, Hidden = false;
  int32_t Width = 40, Height = 24;
  int32_t Stance = 0;  // a pose the painter shows (1 alert, 2 shielded, 5 shield, 9 deleting)
  int32_t AnimSlot = 0, AnimStep = 0;  // the animation of its kind the painter plays, and where
  std::string Name;
  bool operator==(const VirusRecord&) const = default;
};

struct VirusPoolRecord {
  std::array<VirusRecord, kVirusSlots> Slots{};
  bool operator==(const VirusPoolRecord&) const = default;
};
extern VirusPoolRecord Viruses;

// Owners of attack objects.
enum AttackOwner : int32_t {
  kOwnerNavi = 0,
  kOwnerVirus = 1,
  kOwnerEffect = 2,
  kOwnerWideEffect = 3,
  kOwnerByAction = -2,  // a virus-side object named by its action number
};

struct AttackObject {
  int32_t Slot = 0;
  int32_t Active = 0;
  int32_t Kind = 0;
  int32_t Action = 0;
  int32_t Column = 0, Row = 0;
  int32_t SubX = 0, SubY = 0;
  int32_t OffsetX = 0, OffsetY = 0;  // scatter of effects, drawing only
  int32_t Behaviour = 0;
  int32_t Move = 0;  // 0 none, 1 forward, 2 up, 3 backward, 4 down
  int32_t SpeedU = 0, SpeedS = 0;
  int32_t HighlightMode = 0;
  int32_t Power = 0, Element = 0;
  int32_t EffectCode = 0;
  bool KeepEffect = false, Piercing = false;
  int32_t SecondaryKind = 0;
  int32_t PauseLength = 0;
  int32_t HitType = 1;
  int32_t TargetColumn = -1, TargetRow = -1;
  int32_t Frame = 0;
  int32_t Owner = 0;
  int32_t Side = 0;
  int32_t HasHit = 0;
  int32_t Value = 0;
  int32_t CounterKey = 0;
  int32_t VirusSlot = -1;  // the virus whose attack this is
  // The pattern the action names: target mode, lifetime, hit frames, movement start, sprite.
  int32_t TargetMode = 0, Lifetime = 0, HitFrom = 0, HitEvery = 0, MoveStart = 0, Sprite = 0;
  int32_t Layer = 0;  // the painting pass it is drawn in (see battle_paint.h)
  int32_t TargetDX = 0, TargetDY = 0;
  bool operator==(const AttackObject&) const = default;
};

struct AttackPoolRecord {
  std::array<AttackObject, kAttackSlots> Slots{};
  bool operator==(const AttackPoolRecord&) const = default;
};
extern AttackPoolRecord Attacks;

struct FieldObject {
  int32_t Slot = 0;
  int32_t Active = 0;
  int32_t Kind = 0;
  int32_t Column = 0, Row = 0;
  int32_t HP = 0;
  int32_t Lifetime = 0;
  bool Pushable = false, Protected = false, Fires = false, PartnerInUse = false;
  int32_t Parameter = 0;
  int32_t Counter = 0;
  int32_t Sprite = 0;
  bool operator==(const FieldObject&) const = default;
};

struct FieldObjectPoolRecord {
  std::array<FieldObject, kFieldObjectSlots> Slots{};
  bool operator==(const FieldObjectPoolRecord&) const = default;
};
extern FieldObjectPoolRecord FieldObjects;

// The battle's control words, the chip hand and queue, and the statistics.
struct BattleControlRecord {
  int32_t EncounterNumber = 0;
  int32_t SpecialEncounter = -1;  // the field's special (0..11) this battle is, -1 none
  int32_t BattleKind = 0;
  int32_t WaveRow = 0, WaveIndex = 0;
  bool ScriptedBattle = false;
  int32_t Music = 0;
  int32_t GaugeRate = 1, CustomGauge = 0;
  int32_t LiveViruses = 0;
  int32_t VictoryCountdown = 0;
  int32_t DeleteTime = 0;
  int32_t RecoveryUsed = 0;
  int32_t DeletionStep = 0;
  int32_t MultiDeleteTimer = 0, MultiDeleteBanner = 0;
  int32_t MultiDeleteShown = 0;  // the count the banner shows in this frame's painting, 0 none
  int32_t MultiDeleteCount = 1, MultiDeleteBonus = 0;
  int32_t RewardVirus = -1;                 // the slot that holds the reward, -1 none
  int32_t RewardKind = 0, RewardLevel = 0;  // kept: the slot is cleared when its virus ends
  std::array<int32_t, 4> RewardEntries{};
  int32_t RewardEntry = 0, RewardVarnos = 0, RewardSkorlets = 0;
  int32_t BattleFrame = 0, SpawnCounter = 0;
  int32_t NoEscape = 0;
  int32_t RedrawAvailable = 0;
  int32_t RegularChipPending = 0;
  int32_t HandSize = 5;
  std::array<int32_t, kHandSlots> Hand{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1 empty
  std::array<ChipDataRecord, kQueueChips + 1> ChipQueue{};
  std::array<ChipDataRecord, 3> AnnounceChips{};  // the announcement's own chip records
  int32_t NextChipIndex = -1;
  int32_t AttackPlusBonus = 0, UseCount = 1;
  bool ChipUsedThisFrame = false;
  int32_t ChipAnnounceTimer = 0, AnnounceLength = 0, AnnounceOnEnemySide = 0;
  std::string AnnouncedName;
  int32_t PendingCounter = 0, CounterStrike = 0;
  int32_t TimesMoved = 0, TimesDamaged = 0;
  // Per virus kind: set by an attack object whose pattern says so (kTriggeredKind reads it).
  std::array<int32_t, 64> KindTrigger{};
  // Statistics for the simulator and tuning; nothing in the rules reads them.
  int32_t DamageDealt = 0, DamageTaken = 0, ChipsUsed = 0, VirusesDeleted = 0, ShotsFired = 0;
  bool operator==(const BattleControlRecord&) const = default;
};
extern BattleControlRecord Battle;

// Options the set-up takes from outside the battle: the run-time Buster MAX setting, the area's
// colour and scripted-battle marker, and whether the battle is entered from a place.
struct BattleEnvironmentRecord {
  int32_t BusterMax = 0;
  bool FromPlace = false;
  std::array<int32_t, 3> AreaColour{155, 255, 210};
  int32_t ScriptedMarker = 0;  // negative: not a scripted battle
  int32_t NaviElement = 0;     // the save record keeps no element yet: 0 until it does
  // The ranking battle's encounter, as the network menu fills it: three virus words (bits 0..1
  // level, 2..7 kind, 8..11 row, 12..15 column; column 0 no virus) and three panel words.
  std::array<int32_t, 3> RankingViruses{}, RankingPanels{};
  bool operator==(const BattleEnvironmentRecord&) const = default;
};
extern BattleEnvironmentRecord BattleEnvironment;

// Clears every battle record (the environment is kept: it is set by the scenes around).
void ResetBattleState();

// Geometry helpers.
inline bool OnGrid(int32_t column, int32_t row) {
  return column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows;
}
inline PanelRecord& PanelAt(int32_t column, int32_t row) {
  return BattleField.Panels[size_t(6 * row + column)];
}

}  // namespace vyr
