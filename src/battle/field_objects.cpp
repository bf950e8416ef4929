// Field objects: set-up from their kind word, lifetime, firing, damage and pushing.
#include "battle/field_objects.h"

#include "battle/attacks.h"
#include "battle/battle_data.h"
#include "battle/panels.h"

namespace vyr {

namespace {

bool ValidSlot(int32_t slot) {
  return slot >= 0 && slot < kFieldObjectSlots;
}

// The attack a firing object puts on the field: the impact, aimed at a panel chosen from its
// parameter (0: the navi's panel, else the panel ahead in its row).
void Fire(FieldObject& f) {
  const bool aimAtNavi = f.Parameter == 0;
  const int32_t column = aimAtNavi ? Navi.Column : f.Column - 1;
  const int32_t row = aimAtNavi ? Navi.Row : f.Row;
  const int32_t slot = SpawnAttackAnywhere(kAttackImpact, column, row, 0, kOwnerByAction);
  if (slot >= 0) {
    AttackObject& o = Attacks.Slots[size_t(slot)];
    o.Owner = kOwnerVirus;
    o.Power = 10;
  }
}

}  // namespace

void InitFieldObject(int32_t slot, int32_t kind, int32_t column, int32_t row, int32_t param) {
  if (!ValidSlot(slot) || !OnGrid(column, row)) return;
  FieldObject& f = FieldObjects.Slots[size_t(slot)];
  // A slot named twice keeps the later object: the earlier one leaves its panel.
  if (f.Active) {
    PanelRecord& old = PanelAt(f.Column, f.Row);
    if (old.Occupant == kOccupantFieldObject + slot) old.Occupant = 0;
  }
  const FieldObjectKindInfo info = FieldObjectKindAt(kind);
  f = FieldObject{};
  f.Slot = slot;
  f.Active = 1;
  f.Kind = kind;
  f.Column = column;
  f.Row = row;
  f.HP = info.HP;
  f.Lifetime = info.Lifetime;
  f.Pushable = info.Pushable;
  f.Protected = info.Protected;
  f.Fires = info.Fires;
  f.Parameter = param;
  f.Sprite = info.Sprite;
  const FieldObject& partner = FieldObjects.Slots[size_t(slot ^ 1)];
  f.PartnerInUse = partner.Active != 0;
  PanelAt(column, row).Occupant = kOccupantFieldObject + slot;
}

void EndFieldObject(int32_t slot) {
  if (!ValidSlot(slot)) return;
  FieldObject& f = FieldObjects.Slots[size_t(slot)];
  if (!f.Active) return;
  f.Active = 0;
  SpawnAttackAnywhere(kEffectExplosion, f.Column, f.Row, 0, kOwnerEffect);
  PanelRecord& p = PanelAt(f.Column, f.Row);
  if (p.Occupant == kOccupantFieldObject + slot) p.Occupant = 0;
  BreakCrackedPanel(p);
}

void UpdateFieldObject(int32_t slot) {
  if (!ValidSlot(slot)) return;
  FieldObject& f = FieldObjects.Slots[size_t(slot)];
  if (!f.Active) return;
  if (f.Lifetime > 0 && --f.Lifetime <= 1) {
    EndFieldObject(slot);
    return;
  }
  ++f.Counter;
  if (slot >= 3 && f.Fires && f.Counter % 10 == 0) Fire(f);
}

void DamageFieldObject(int32_t slot, int32_t amount, bool strong) {
  if (!ValidSlot(slot)) return;
  FieldObject& f = FieldObjects.Slots[size_t(slot)];
  if (!f.Active) return;
  if (PanelAt(f.Column, f.Row).Status == kPanelHalving) amount = (amount + 1) / 2;
  if (f.Kind >= 12 && !strong) return;
  f.HP -= amount;
  if (f.HP <= 0) EndFieldObject(slot);
}

int32_t PushableObjectOn(int32_t column, int32_t row) {
  if (!OnGrid(column, row)) return -1;
  const int32_t slot = PanelAt(column, row).Occupant - kOccupantFieldObject;
  if (!ValidSlot(slot)) return -1;
  const FieldObject& f = FieldObjects.Slots[size_t(slot)];
  return f.Active && f.Pushable ? slot : -1;
}

bool PushFieldObject(int32_t column, int32_t row, int32_t dx, int32_t dy) {
  const int32_t slot = PushableObjectOn(column, row);
  if (slot < 0) return false;
  FieldObject& f = FieldObjects.Slots[size_t(slot)];
  const int32_t nextColumn = column + dx, nextRow = row + dy;
  // The object slides on to the next panel when it can stand there; otherwise its life ends
  // there and then, as at the end of its lifetime.
  if (OnGrid(nextColumn, nextRow) && PanelAt(nextColumn, nextRow).Occupant == 0 &&
      PanelAt(nextColumn, nextRow).Status > 0) {
    PanelAt(column, row).Occupant = 0;
    f.Column = nextColumn;
    f.Row = nextRow;
    PanelAt(nextColumn, nextRow).Occupant = kOccupantFieldObject + slot;
  } else {
    EndFieldObject(slot);
  }
  return true;
}

}  // namespace vyr
