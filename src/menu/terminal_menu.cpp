// The terminal menu's step: keys of every page and of the menu's dialogs (the three save
// questions, the full-recovery item, the sort menu, reading an e-mail, refusals).
#include "menu/terminal_menu.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "subscenes/ingame_options.h"
#include "subscenes/subscenes.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "menu/folder_rules.h"
#include "menu/menu_paint.h"
#include "menu/menu_state.h"
#include "menu/navi_skills.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/skill_effects.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/sound.h"

namespace vyr {
namespace {

constexpr uint32_t kSystemSource = 3;
constexpr uint32_t kMailSource = 2;
constexpr int32_t kTopHelpFirst = 5;  // entry i's help line is message 5 + i
constexpr int32_t kFolderListHelp = 11;
constexpr int32_t kEditorHelp = 12;
constexpr int32_t kPackHelp = 13;
constexpr int32_t kLibraryHelp = 14;
constexpr int32_t kNaviHelp = 19;
constexpr int32_t kMailHelp = 125;
constexpr int32_t kSkillListHelp = 126;
constexpr int32_t kSortHelp = 127;
constexpr int32_t kSaveFailedMessage = 128;
constexpr int32_t kFullEnergyQuestion = 20;
constexpr int32_t kFullEnergyUsed = 21;
constexpr int32_t kFullEnergyNone = 26;
constexpr int32_t kFullEnergyHpFull = 27;
constexpr int32_t kSaveQuestions[3] = {22, 23, 24};
constexpr int32_t kSaved = 25;
constexpr int32_t kNotSaved = 10;
constexpr int32_t kRecoverSound = 12;
constexpr int32_t kSaveSound = 12;
constexpr int32_t kSortRows = kSortKeyCount + 1;  // the keys, then undoing the edits

bool TakeKey(uint32_t key) {
  if (Input.KeyEvent != key) return false;
  Input.KeyEvent = 0;
  return true;
}

int32_t Wrap(int32_t value, int32_t count) {
  return count <= 0 ? 0 : (value % count + count) % count;
}

// Moves a list cursor with UP and DOWN (wrapping) and keeps it inside the rows shown.
void MoveInList(int32_t& cursor, int32_t& scroll, int32_t count) {
  if (TakeKey(KEY_UP)) cursor = Wrap(cursor - 1, count);
  if (TakeKey(KEY_DOWN)) cursor = Wrap(cursor + 1, count);
  cursor = std::clamp(cursor, 0, std::max(count - 1, 0));
  if (cursor < scroll) scroll = cursor;
  if (cursor >= scroll + kMenuRows) scroll = cursor - kMenuRows + 1;
  scroll = std::clamp(scroll, 0, std::max(count - kMenuRows, 0));
}

void Help(int32_t message) {
  FetchMessage(message, std::nullopt, kSystemSource);
}

// The top page's help lines name how many FullEnergy the player holds, wherever they are
// fetched (opening, moving, coming back from a page or a dialog, closing the options).
void TopHelp() {
  FetchMessage(kTopHelpFirst + TerminalMenu.TopCursor, fmt::format("{}", Player.FullEnergy),
               kSystemSource);
}

void Ask(int32_t message, int32_t dialog) {
  FetchMessage(message, std::nullopt, kSystemSource);
  Scene.ChoiceMode = 1;
  TerminalMenu.MenuSubState = dialog;
}

void Notice(int32_t message, int32_t dialog = kDialogNotice,
            const std::optional<std::string>& argument = std::nullopt) {
  FetchMessage(message, argument, kSystemSource);
  Scene.ChoiceMode = 0;
  TerminalMenu.MenuSubState = dialog;
}

// A refused move: its message, the error sound, and back to the page on A.
void Refuse(int32_t error) {
  TerminalMenu.LastError = error;
  PlaySoundEffect(kErrorSound);
  if (error > 0) Notice(FolderErrorMessage(error), kDialogRefused, FolderErrorArgument(error));
}

int32_t PageHelp(int32_t page) {
  switch (page) {
    case kPageFolderList:
      return kFolderListHelp;
    case kPageFolderEdit:
      return kEditorHelp;
    case kPagePack:
      return kPackHelp;
    case kPageLibrary:
      return kLibraryHelp;
    case kPageMail:
      return kMailHelp;
    case kPageNavi:
      return kNaviHelp;
    case kPageSkillList:
      return kSkillListHelp;
    default:
      return -1;  // the top page's line, which takes an argument
  }
}

void ShowPageHelp(int32_t page) {
  const int32_t message = PageHelp(page);
  if (message < 0) return TopHelp();
  Help(message);
}

void GoToPage(int32_t page) {
  TerminalMenu.MenuPage = page;
  TerminalMenu.MenuSubState = kDialogNone;
  Scene.ChoiceMode = 0;
  ShowPageHelp(page);
}

void CloseDialog() {
  TerminalMenu.MenuSubState = kDialogNone;
  Scene.ChoiceMode = 0;
  ShowPageHelp(TerminalMenu.MenuPage);
}

// "No" to a save question ends the dialog at once, its answer left as the help line.
void DeclineSave() {
  TerminalMenu.MenuSubState = kDialogNone;
  Scene.ChoiceMode = 0;
  Help(kNotSaved);
}

void UseFullEnergy() {
  if (Player.FullEnergy <= 0) return Notice(kFullEnergyNone);
  if (Player.HP >= Player.MaxHP) return Notice(kFullEnergyHpFull);
  Player.FullEnergy -= 1;
  Player.HP = Player.MaxHP;
  PlaySoundEffect(kRecoverSound);
  Notice(kFullEnergyUsed);
}

// A on a complete message of an open dialog.
void ConfirmDialog() {
  const bool yes = Scene.ChoiceMode == 1;
  switch (TerminalMenu.MenuSubState) {
    case kDialogSave1:
    case kDialogSave2:
      if (!yes) return DeclineSave();
      return Ask(kSaveQuestions[TerminalMenu.MenuSubState - kDialogSave1 + 1],
                 TerminalMenu.MenuSubState + 1);
    case kDialogSave3:
      if (!yes) return DeclineSave();
      // A failed write is said so: the player must not walk away thinking the game is safe.
      if (!SaveGame(false)) return Notice(kSaveFailedMessage);
      PlaySoundEffect(kSaveSound);
      return Notice(kSaved);
    case kDialogFullEnergy:
      if (!yes) return CloseDialog();
      return UseFullEnergy();
    default:
      return CloseDialog();
  }
}

void SortMenuKeys() {
  auto& m = TerminalMenu;
  if (TakeKey(KEY_UP)) m.SortCursor = Wrap(m.SortCursor - 1, kSortRows);
  if (TakeKey(KEY_DOWN)) m.SortCursor = Wrap(m.SortCursor + 1, kSortRows);
  if (TakeKey(KEY_LEFT) || TakeKey(KEY_RIGHT)) m.SortDescending = !m.SortDescending;
  if (TakeKey(KEY_B)) return CloseDialog();
  if (!TakeKey(KEY_A)) return;
  if (m.SortCursor < kSortKeyCount) {
    SortFolder(m.FolderCursor, m.SortCursor, m.SortDescending);
    return CloseDialog();
  }
  CancelFolderEdit();
  m.MarkedPlace = -1;
  GoToPage(kPageFolderList);
}

// Keys while a dialog is open: the choice, the reveal and the confirmation.
void DialogKeys() {
  if (TerminalMenu.MenuSubState == kDialogSort) return SortMenuKeys();
  if (Scene.ChoiceMode != 0) {
    if (TakeKey(KEY_LEFT)) Scene.ChoiceMode = 1;
    if (TakeKey(KEY_RIGHT)) Scene.ChoiceMode = 2;
  }
  if (!TakeKey(KEY_A)) return;
  if (!MessageRevealed(0)) return RevealWholeMessage();
  ConfirmDialog();
}

void TopPageKeys() {
  auto& m = TerminalMenu;
  if (TakeKey(KEY_B)) {
    ReturnFromSubScene();
    return;
  }
  if (TakeKey(KEY_START)) {
    Options.MenuCursor = m.TopCursor;  // the options put this entry's help line back on leaving
    Scene.OptionsOpen = 2;
    return;
  }
  if (!TakeKey(KEY_A)) return;
  switch (m.TopCursor) {
    case kEntryFolder:
      m.FolderCursor = 0;
      return GoToPage(kPageFolderList);
    case kEntryLibrary:
      return GoToPage(kPageLibrary);
    case kEntryFullEnergy:
      return Ask(kFullEnergyQuestion, kDialogFullEnergy);
    case kEntryNavi:
      return GoToPage(kPageNavi);
    case kEntryMail:
      m.MenuCursor = 0;
      m.MailScroll = 0;
      return GoToPage(kPageMail);
    default:
      return Ask(kSaveQuestions[0], kDialogSave1);
  }
}

void FolderListKeys() {
  auto& m = TerminalMenu;
  const int32_t owned = std::clamp(Chips.FoldersOwned, 1, kMaxFoldersOwned);
  int32_t scroll = 0;
  MoveInList(m.FolderCursor, scroll, owned);
  if (TakeKey(KEY_B)) return GoToPage(kPageTop);
  // SELECT makes the chosen folder the one used in battle.
  if (TakeKey(KEY_SELECT)) Chips.FolderIndex = m.FolderCursor;
  if (!TakeKey(KEY_A)) return;
  BeginFolderEdit(m.FolderCursor);
  m.EditCursor = 0;
  m.EditScroll = 0;
  m.MarkedPlace = -1;
  GoToPage(kPageFolderEdit);
}

void FolderEditKeys() {
  auto& m = TerminalMenu;
  MoveInList(m.EditCursor, m.EditScroll, kFolderSize);
  if (TakeKey(KEY_B)) {
    if (!FinishFolderEdit()) return Notice(kFolderFullMessage, kDialogRefused);
    return GoToPage(kPageFolderList);
  }
  if (TakeKey(KEY_START)) {
    m.SortCursor = 0;
    TerminalMenu.MenuSubState = kDialogSort;
    return Help(kSortHelp);
  }
  if (TakeKey(KEY_SELECT)) {
    if (RemoveChip(m.FolderCursor, m.EditCursor) != 0) PlaySoundEffect(kErrorSound);
    return;
  }
  if (TakeKey(KEY_L)) {
    if (ToggleRegularChip(m.FolderCursor, m.EditCursor) != 0) PlaySoundEffect(kErrorSound);
    return;
  }
  if (TakeKey(KEY_R)) {
    if (m.MarkedPlace < 0) {
      m.MarkedPlace = m.EditCursor;
    } else {
      SwapFolderPlaces(m.FolderCursor, m.MarkedPlace, m.EditCursor);
      m.MarkedPlace = -1;
    }
    return;
  }
  if (!TakeKey(KEY_A)) return;
  m.MarkedRow = -1;
  m.PackCursor = std::clamp(m.PackCursor, 0, std::max(Chips.PackListLength - 1, 0));
  GoToPage(kPagePack);
}

void PackKeys() {
  auto& m = TerminalMenu;
  MoveInList(m.PackCursor, m.PackScroll, Chips.PackListLength);
  if (TakeKey(KEY_B)) return GoToPage(kPageFolderEdit);
  if (TakeKey(KEY_R)) {
    if (m.MarkedRow < 0) {
      m.MarkedRow = m.PackCursor;
    } else {
      SwapPackRows(m.MarkedRow, m.PackCursor);
      m.MarkedRow = -1;
    }
    return;
  }
  if (!TakeKey(KEY_A)) return;
  const int32_t place = Chips.Folder[size_t(m.FolderCursor)].Entries[size_t(m.EditCursor)];
  const int32_t result = place != 0 ? ReplaceChip(m.FolderCursor, m.EditCursor, m.PackCursor)
                                    : AddChip(m.FolderCursor, m.PackCursor);
  if (result != kFolderOk) return Refuse(result);
  TerminalMenu.LastError = 0;
  m.PackCursor = std::clamp(m.PackCursor, 0, std::max(Chips.PackListLength - 1, 0));
  GoToPage(kPageFolderEdit);
}

void LibraryKeys() {
  auto& m = TerminalMenu;
  int32_t step = 0;
  if (TakeKey(KEY_LEFT)) step = -1;
  if (TakeKey(KEY_RIGHT)) step = 1;
  if (step != 0) {
    m.LibraryCategory = Wrap(m.LibraryCategory + step, 4);
    m.LibraryScroll = 0;
  }
  if (TakeKey(KEY_UP)) m.LibraryScroll = std::max(m.LibraryScroll - 1, 0);
  if (TakeKey(KEY_DOWN)) m.LibraryScroll += 1;  // the painter holds it inside the category
  if (TakeKey(KEY_B)) GoToPage(kPageTop);
}

void MailKeys() {
  auto& m = TerminalMenu;
  const int32_t count = std::clamp(Progress.MailCount, 0, kMailCount);
  int32_t& cursor = m.MenuCursor;
  MoveInList(cursor, m.MailScroll, count);
  if (TakeKey(KEY_B)) return GoToPage(kPageTop);
  if (!TakeKey(KEY_A) || count == 0) return;
  Progress.MailReadFlags |= 1 << (count - 1 - cursor);
  FetchMessage(cursor, std::nullopt, kMailSource);
  Scene.ChoiceMode = 0;
  TerminalMenu.MenuSubState = kDialogMailBody;
}

void NaviKeys() {
  auto& m = TerminalMenu;
  const int32_t equipped = std::clamp(Items.EquippedCount, 0, kSkillSlotCount);
  int32_t scroll = 0;
  MoveInList(m.SkillCursor, scroll, equipped + 1);
  if (TakeKey(KEY_B)) {
    // The new limits may break a folder: the player stays until the skills fit the folders.
    if (RefreshSkillsKeepingHp() != kFolderOk) return Notice(kSkillCheckMessage, kDialogRefused);
    return GoToPage(kPageTop);
  }
  if (!TakeKey(KEY_A)) return;
  if (m.SkillCursor == equipped) {
    m.MenuCursor = 0;
    m.SkillScroll = 0;
    return GoToPage(kPageSkillList);
  }
  UnequipSkill(m.SkillCursor);
  RefreshSkillsKeepingHp();
}

void SkillListKeys() {
  auto& m = TerminalMenu;
  const auto skills = OwnedSkills();
  MoveInList(m.MenuCursor, m.SkillScroll, int32_t(skills.size()));
  if (TakeKey(KEY_B)) {
    // The navi page shows the levels of what is now equipped; the folders are checked when
    // the player leaves it.
    RefreshSkillsKeepingHp();
    m.SkillCursor = 0;
    return GoToPage(kPageNavi);
  }
  if (!TakeKey(KEY_A) || skills.empty()) return;
  if (EquipSkill(skills[size_t(m.MenuCursor)]) < 0) PlaySoundEffect(kErrorSound);
}

// The top page's cursor moves load the entry's help line.
void TopCursorKeys() {
  auto& m = TerminalMenu;
  const int32_t before = m.TopCursor;
  if (TakeKey(KEY_UP)) m.TopCursor = Wrap(m.TopCursor - 1, kMenuEntryCount);
  if (TakeKey(KEY_DOWN)) m.TopCursor = Wrap(m.TopCursor + 1, kMenuEntryCount);
  if (m.TopCursor != before) TopHelp();
}

void PageKeys() {
  switch (TerminalMenu.MenuPage) {
    case kPageTop:
      TopCursorKeys();
      return TopPageKeys();
    case kPageFolderList:
      return FolderListKeys();
    case kPageFolderEdit:
      return FolderEditKeys();
    case kPagePack:
      return PackKeys();
    case kPageLibrary:
      return LibraryKeys();
    case kPageMail:
      return MailKeys();
    case kPageNavi:
      return NaviKeys();
    default:
      return SkillListKeys();
  }
}

// The current page's cursor, as MenuCursor shows it.
int32_t PageCursor() {
  const auto& m = TerminalMenu;
  switch (m.MenuPage) {
    case kPageTop:
      return m.TopCursor;
    case kPageFolderList:
      return m.FolderCursor;
    case kPageFolderEdit:
      return m.EditCursor;
    case kPagePack:
      return m.PackCursor;
    case kPageLibrary:
      return m.LibraryCategory;
    case kPageNavi:
      return m.SkillCursor;
    default:
      return m.MenuCursor;
  }
}

}  // namespace

void TerminalMenuStep() {
  if (SceneRequests.ResetTerminalMenu) {
    SceneRequests.ResetTerminalMenu = false;
    ResetTerminalMenu();
    Scene.ChoiceMode = 0;
    RebuildPackList();
    TopHelp();
  }
  if (Scene.OptionsOpen != 0) {
    OptionsStep();
    if (Options.MenuRepaint) {
      // Closed back into the menu: no dialog of ours is open, and the page is painted afresh.
      Options.MenuRepaint = false;
      TerminalMenu.MenuSubState = kDialogNone;
    }
    return;
  }
  if (TerminalMenu.MenuSubState != kDialogNone) {
    DialogKeys();
  } else {
    PageKeys();
  }
  if (Scene.GameMode != kModeTerminal) return;
  if (TerminalMenu.MenuPage != kPageMail && TerminalMenu.MenuPage != kPageSkillList) {
    TerminalMenu.MenuCursor = PageCursor();
  }
  PaintTerminalMenu();
}

}  // namespace vyr
