// Reading the battle's game tables with every index from data bounded.
#include "battle/battle_data.h"

#include <array>

#include "boot/boot_tables.h"
#include "resources/game_state.h"

namespace vyr {

namespace {

// The cast to unsigned keeps a set top bit from smearing down during the shift. Byte 0 is the
// lowest, and n must stay within 0..3: Byte(0x12345678, 3) is 0x12.
int32_t Byte(int32_t word, int32_t n) {
  return int32_t(uint32_t(word) >> (8 * n) & 255);
}

int32_t SignedByte(int32_t word, int32_t n) {
  return int32_t(int8_t(uint8_t(Byte(word, n))));
}

// Field-object kinds: bits 0..7 HP / 10, 8..13 sprite frame, 14..18 sprite row, 19..26
// lifetime / 10 (0: lasts), bits 27..30 pushable, protected, fires, sturdy.
constexpr uint32_t FieldKind(uint32_t hp, uint32_t sprite, uint32_t lifetime, uint32_t flags) {
  // Nothing is masked, so an oversized argument spills into its neighbour: hp and lifetime must
  // stay below 256, flags below 16. A sprite value below 64 means row 0.
  return hp | sprite << 8 | lifetime << 19 | flags << 27;
}
constexpr uint32_t kPush = 1, kProtect = 2, kFire = 4, kSturdy = 8;
// The position in the array is the kind number, so entries can't be reordered. Entry 2 decodes to
// 100 HP, lifetime 300 and pushable.
constexpr std::array<uint32_t, 16> kFieldObjectKinds = {
    FieldKind(0, 0, 0, 0),        // 0: nothing
    FieldKind(20, 1, 0, kPush),   // 1: a rock the navi can push
    FieldKind(10, 2, 30, kPush),  // 2: a short-lived cube
    FieldKind(15, 3, 20, kFire),  // 3: a turret that fires along its row
    FieldKind(10, 4, 25, kFire),  // 4: a drone that fires at the navi's panel
    FieldKind(5, 5, 15, 0),       // 5: a decoy
    FieldKind(0, 0, 0, 0),
    FieldKind(0, 0, 0, 0),
    FieldKind(0, 0, 0, 0),
    FieldKind(0, 0, 0, 0),
    FieldKind(0, 0, 0, 0),
    FieldKind(0, 0, 0, 0),
    FieldKind(30, 12, 0, kSturdy | kProtect),  // 12: a pillar only strong hits break
    FieldKind(20, 13, 0, kSturdy | kFire),     // 13: a flame pillar that fires
    FieldKind(0, 0, 0, 0),
    FieldKind(0, 0, 0, 0)};

}  // namespace

ActionInfo ActionAt(int32_t action) {
  ActionInfo a;
  // A rejected index returns the defaults, with Valid false but HitType 1, so callers need to test
  // Valid.
  if (action < 0 || action >= kActionCount) return a;
  const auto& r = GameTables.ActionTable[size_t(action)];
  a.Valid = true;
  a.Pattern = r[1];
  a.Animation = r[2];
  a.SpawnDelay = r[3];
  a.EffectCode = r[4];
  a.HighlightMode = r[5];
  a.HitType = r[6];
  a.KeepEffect = r[7] != 0;
  a.Piercing = r[8] != 0;
  a.PauseLength = r[10];
  a.SecondaryKind = r[11];
  return a;
}

PatternInfo PatternAt(int32_t pattern) {
  PatternInfo p;
  if (pattern < 0 || pattern >= kAttackPatternCount) return p;
  const auto& t = GameTables.AttackPatterns[size_t(pattern)];
  p.Behaviour = Byte(t[0], 3);
  // This byte packs three fields: 0xAA gives target mode 2, counter guard 1 and arm counter 5.
  p.TargetMode = Byte(t[0], 2) & 7;
  p.CounterGuard = Byte(t[0], 2) >> 3 & 3;
  p.ArmCounter = Byte(t[0], 2) >> 5;
  p.Lifetime = Byte(t[0], 1);
  // The low six bits are the sprite and the top two the layer: 0x85 is sprite 5 on layer 2.
  p.Sprite = Byte(t[0], 0) & 63;
  p.Layer = Byte(t[0], 0) >> 6;
  // Read as signed so that a target can lie in the negative direction: 255 becomes -1.
  p.TargetDX = SignedByte(t[1], 3);
  p.TargetDY = SignedByte(t[1], 2);
  p.HitFrom = Byte(t[1], 1);
  p.HitEvery = Byte(t[1], 0);
  // Move values 5..7 fall back to 0, while bit 3 is read separately: 0x0E gives Move 0 with
  // SetsTrigger true.
  p.Move = (Byte(t[2], 3) & 7) <= 4 ? Byte(t[2], 3) & 7 : 0;
  p.SetsTrigger = (Byte(t[2], 3) >> 3 & 1) != 0;
  p.SpeedU = Byte(t[2], 2);
  p.SpeedS = Byte(t[2], 1);
  p.MoveStart = Byte(t[2], 0);
  return p;
}

VirusStats VirusStatsFor(int32_t kind, int32_t level) {
  VirusStats v;
  if (kind < 0 || kind >= kVirusKindCount || level < 0 || level > 3) return v;
  // Each level takes five words and each kind four levels, so kind 2, level 1 starts at word 45.
  const size_t o = size_t(5 * (4 * kind + level));
  const auto& w = GameTables.VirusStats;
  const uint32_t w0 = uint32_t(w[o]), w1 = uint32_t(w[o + 1]), w2 = uint32_t(w[o + 2]);
  const uint32_t w3 = uint32_t(w[o + 3]), w4 = uint32_t(w[o + 4]);
  v.Valid = true;
  v.HP = int32_t(w0 & 511) * 10;
  // The shift is on the signed word, so the top 11 bits keep their sign.
  v.Money = (int32_t(w0) >> 21) * 10;
  v.Element = int32_t(w1 & 7);
  for (int32_t i = 0; i < 4; ++i) {
    v.CounterKeys[i] = int32_t(w0 >> (9 + 3 * i) & 7);
    v.Powers[i] = int32_t(w1 >> (3 + 6 * i) & 63) * 10;
    // Attack numbers run from the high byte down, unlike the keys and powers: 0x01020304 gives 1,
    // 2, 3, 4.
    v.AttackNumbers[i] = int32_t(w2 >> (24 - 8 * i) & 255);
  }
  v.RewardEntries[0] = int32_t(w3 & 511);
  v.RewardEntries[1] = int32_t(w3 >> 9 & 511);
  v.RewardEntries[2] = int32_t(w4 & 511);
  v.RewardEntries[3] = int32_t(w4 >> 9 & 511);
  return v;
}

std::string VirusNameFor(int32_t kind, int32_t level) {
  if (kind < 0 || kind >= kVirusKindCount || level < 0 || level > 3) return {};
  return GameTables.VirusNames[size_t(4 * kind + level)];
}

VirusKindInfo VirusKindAt(int32_t kind) {
  VirusKindInfo k;
  if (kind < 0 || kind >= kVirusInitCount) return k;
  const auto& r = GameTables.VirusInit[size_t(kind)];
  // Zero or negative table entries keep the struct's default speed and drawing size.
  if (r[0] > 0) k.Speed = r[0];
  if (r[1] > 0) k.Width = r[1];
  if (r[2] > 0) k.Height = r[2];
  k.Floating = (r[3] & 1) != 0;
  return k;
}

VirusAttackInfo VirusAttackAt(int32_t attackNumber) {
  VirusAttackInfo a;
  // There is no validity flag: an index outside the table looks like a record with zero delay and
  // animation.
  if (attackNumber < 0 || attackNumber >= kVirusRecordCount) return a;
  const auto& r = GameTables.VirusRecords[size_t(attackNumber)];
  a.Delay = r[0];
  a.Animation = r[1];
  return a;
}

int32_t VirusAttackChip(int32_t attackNumber) {
  const int32_t chip = kVirusAttackChipBase + attackNumber;
  // The negative test matters because -1 would otherwise map to chip 187, which belongs to no
  // virus attack.
  if (attackNumber < 0 || chip >= kChipDataCount || chip >= kActionCount) return -1;
  return chip;
}

FieldObjectKindInfo FieldObjectKindAt(int32_t kind) {
  FieldObjectKindInfo f;
  if (kind < 0 || kind >= int32_t(kFieldObjectKinds.size())) return f;
  const uint32_t w = kFieldObjectKinds[size_t(kind)];
  // Undoes the packing of FieldKind, so both must change together; kind 12 yields 300 HP,
  // Protected and Sturdy.
  f.HP = int32_t(w & 255) * 10;
  f.Sprite = int32_t(w >> 8 & 63);
  f.SpriteRow = int32_t(w >> 14 & 31);
  f.Lifetime = int32_t(w >> 19 & 255) * 10;
  f.Pushable = (w >> 27 & 1) != 0;
  f.Protected = (w >> 28 & 1) != 0;
  f.Fires = (w >> 29 & 1) != 0;
  f.Sturdy = (w >> 30 & 1) != 0;
  return f;
}

}  // namespace vyr
