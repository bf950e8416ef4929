// The battle engine's part of --dump-state: control words, panels, navi, viruses, field and
// attack objects, under the names the rest of the game uses for them.
#include "host/state_dump_parts.h"

#include "battle/battle_state.h"

namespace vyr {

// Copies the state of the current battle into the dump: single values first, then an array each
// for panels, viruses, field objects and attack objects, with the navi as one object among them.
// It reads the shared battle state without changing it and adds its keys to the object the caller
// passes in. The arrays keep the order of the game's own slots, so a position in the dump is also
// the slot index.
void DumpBattle(nlohmann::json& j) {
  j["BattleKind"] = Battle.BattleKind;
  j["GaugeRate"] = Battle.GaugeRate;
  j["LiveViruses"] = Battle.LiveViruses;
  j["RewardVarnos"] = Battle.RewardVarnos;
  j["RewardSkorlets"] = Battle.RewardSkorlets;
  j["RewardEntry"] = Battle.RewardEntry;
  j["HandSize"] = Battle.HandSize;
  j["RedrawAvailable"] = Battle.RedrawAvailable;
  // The assignment returns the element stored inside j, so the reference fills the array in place
  // and nothing has to be copied back.
  auto& panels = j["Panels"] = nlohmann::json::array();
  for (const PanelRecord& p : BattleField.Panels) {
    panels.push_back({{"Status", p.Status},
                      {"Side", p.Side},
                      {"Occupant", p.Occupant},
                      {"BrokenTimer", p.BrokenTimer},
                      {"HazardTimer", p.HazardTimer},
                      {"SideTimer", p.SideTimer}});
  }
  j["Navi"] = {{"HP", Navi.HP},   {"MaxHP", Navi.MaxHP},       {"Column", Navi.Column},
               {"Row", Navi.Row}, {"BarrierHP", Navi.Barrier}, {"Element", Navi.Element}};
  auto& viruses = j["Viruses"] = nlohmann::json::array();
  // Slots that are not alive are written too; leaving them out would shift the later ones and
  // break the match with the slot index.
  for (const VirusRecord& v : Viruses.Slots) {
    viruses.push_back({{"Alive", v.Alive},
                       {"Kind", v.Kind},
                       {"Level", v.Level},
                       {"HP", v.HP},
                       {"MaxHP", v.MaxHP},
                       {"Column", v.Column},
                       {"Row", v.Row},
                       {"MoneyValue", v.MoneyValue}});
  }
  auto& objects = j["FieldObjects"] = nlohmann::json::array();
  // Inactive slots stay in as well, so a reader must look at Active before using the other values.
  for (const FieldObject& f : FieldObjects.Slots) {
    objects.push_back({{"Active", f.Active},
                       {"Kind", f.Kind},
                       {"Column", f.Column},
                       {"Row", f.Row},
                       {"HP", f.HP}});
  }
  auto& attacks = j["AttackObjects"] = nlohmann::json::array();
  for (const AttackObject& o : Attacks.Slots) {
    attacks.push_back({{"Active", o.Active},
                       {"Kind", o.Kind},
                       {"Column", o.Column},
                       {"Row", o.Row},
                       {"Behaviour", o.Behaviour},
                       {"Owner", o.Owner}});
  }
}

}  // namespace vyr
