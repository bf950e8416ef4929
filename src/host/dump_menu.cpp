// The terminal menu's part of the state dump: its page, cursor and dialog, the folders and the
// pack, the library, the equipped skills and the e-mails' read flags.
#include <algorithm>
#include <vector>

#include "host/state_dump_parts.h"
#include "menu/menu_state.h"
#include "resources/game_state.h"
#include "resources/pack_list.h"
#include "resources/scratchpad.h"
#include "resources/scratchpad_layout.h"

namespace vyr {

// Writes the terminal menu into the dump together with the data its pages work on: library,
// folders, pack, skills and mails. Stored counts are clamped to the size of their tables before
// they are used as loop or copy limits, so a dump taken with odd values still reads inside the
// arrays. Some values are worked out here rather than copied, so they can be compared with the
// counters the game keeps.
void DumpMenu(nlohmann::json& j) {
  const auto& m = TerminalMenu;
  j["MenuPage"] = m.MenuPage;
  j["MenuCursor"] = m.MenuCursor;
  j["MenuSubState"] = m.MenuSubState;
  j["Menu"] = {{"TopCursor", m.TopCursor},
               {"FolderCursor", m.FolderCursor},
               {"EditCursor", m.EditCursor},
               {"PackCursor", m.PackCursor},
               {"MarkedRow", m.MarkedRow},
               {"MarkedPlace", m.MarkedPlace},
               {"LastError", m.LastError},
               {"EditBackup", FolderBackup.Active},
               {"LibraryCategory", m.LibraryCategory}};

  // Seen flags counted per category, beside the counters the game keeps.
  constexpr int32_t kFirst[5] = {2, 125, 177, 181, kChipNumberCount};
  nlohmann::json seen = nlohmann::json::array();
  for (int32_t c = 0; c < 4; ++c) {
    // Each category runs from its own first number up to, but not including, the next one, which
    // is why four categories need five bounds. Category 0 covers flags 2 to 124 and category 2
    // covers 177 to 180.
    seen.push_back(std::count_if(Chips.LibrarySeen.begin() + kFirst[c],
                                 Chips.LibrarySeen.begin() + kFirst[c + 1],
                                 [](int32_t flag) { return flag != 0; }));
  }
  j["LibrarySeen"] = seen;
  j["LibraryCounts"] = Chips.LibraryCounts;
  std::vector<int32_t> complete;
  for (int32_t c = 0; c < 4; ++c) {
    // The completion marks are four consecutive header words, one per category, in the same order
    // as the counts above.
    complete.push_back(Store.ScratchpadHeader[size_t(kHeaderLibraryComplete + c)]);
  }
  j["LibraryComplete"] = complete;

  const int32_t owned = std::clamp(Chips.FoldersOwned, 0, kFolderRecordCount);
  nlohmann::json folders = nlohmann::json::array();
  for (int32_t f = 0; f < owned; ++f) {
    const FolderRecord& r = Chips.Folder[size_t(f)];
    folders.push_back({{"Entries", r.Entries},
                       {"MegaCount", r.MegaCount},
                       {"GigaCount", r.GigaCount},
                       {"RegularFlag", r.RegularFlag},
                       {"RegularPlace", r.RegularPlace}});
  }
  j["Folders"] = folders;
  nlohmann::json pack = nlohmann::json::array();
  const int32_t rows = std::clamp(Chips.PackListLength, 0, kChipEntryTableSize);
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t entry = Chips.PackList[size_t(i)];
    // Two plain numbers in braces become an array, so each row is a pair of entry and copies, not
    // an object with keys.
    pack.push_back({entry, PackCopies(entry)});
  }
  j["Pack"] = pack;

  const int32_t equipped = std::clamp(Items.EquippedCount, 0, kSkillSlotCount);
  j["EquippedSkills"] =
      std::vector<int32_t>(Items.EquippedSkills.begin(), Items.EquippedSkills.begin() + equipped);
  j["SkillCapacity"] = Items.SkillCapacity;
  j["UsedCapacity"] = Items.UsedCapacity;
  j["SkillCells"] = Items.SkillCells;
  j["FullEnergy"] = Player.FullEnergy;

  const int32_t mails = std::clamp(Progress.MailCount, 0, kMailCount);
  std::vector<bool> read;
  // The flags are read from the highest used bit down: with three mails, mail 0 is bit 2 and mail
  // 2 is bit 0. A mail's bit therefore depends on the mail count as well as on its index.
  for (int32_t i = 0; i < mails; ++i)
    read.push_back((Progress.MailReadFlags >> (mails - 1 - i) & 1) != 0);
  // This is the clamped count, so it equals the length of MailRead.
  j["MailCount"] = mails;
  j["MailRead"] = read;
}

}  // namespace vyr
