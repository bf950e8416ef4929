// State dump: the player, the story progress, chips, folders and skills.
#include <algorithm>

#include "host/state_dump_parts.h"
#include "resources/game_state.h"
#include "resources/skill_effects.h"

namespace vyr {

// Writes the player's position, health and money, the story progress, the skills and the folder in
// use. It copies the shared game state value by value and changes nothing.
void DumpWorld(nlohmann::json& j) {
  j["CurrentArea"] = Player.CurrentArea;
  j["CurrentPlace"] = Player.CurrentPlace;
  j["PlayerX"] = Player.PlayerX;
  j["PlayerY"] = Player.PlayerY;
  j["Facing"] = Player.Facing;
  j["HP"] = Player.HP;
  j["MaxHP"] = Player.MaxHP;
  j["Varnos"] = Player.Varnos;
  j["Skorlets"] = Player.Skorlets;
  j["ChapterCounter"] = Progress.ChapterCounter;
  j["ChapterMarker"] = Progress.ChapterMarker;
  j["ScenarioStep"] = Progress.ScenarioStep;
  j["RequestStep"] = Progress.RequestStep;
  j["SkillCounts"] = Skills.SkillCounts;
  j["AttackLevel"] = Skills.AttackLevel;
  j["ChargeLevel"] = Skills.ChargeLevel;
  j["MegaLimit"] = Skills.MegaLimit;
  j["GigaLimit"] = Skills.GigaLimit;
  j["FolderIndex"] = Chips.FolderIndex;
  j["FoldersOwned"] = Chips.FoldersOwned;
  // Only the entries of the selected folder are written. The index is clamped first, so a
  // FolderIndex of -1 reads folder 0 and one past the end reads the last record, never memory
  // outside the array.
  j["Folder"] =
      Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, kFolderRecordCount - 1))].Entries;
  j["SaveMusicNumber"] = Progress.MusicNumber;
  j["ClearedRequests"] = Progress.ClearedRequests;
  j["RequestBoardIds"] = Progress.RequestBoardIds;
}

}  // namespace vyr
