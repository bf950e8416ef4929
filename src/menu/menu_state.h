// The terminal menu's records: the page, cursor and dialog step, the folder editor's working
// state and backup, and the skill and mail pages' cursors.
#pragma once

#include <array>
#include <cstdint>

#include "resources/game_state.h"

namespace vyr {

// MenuPage values.
enum MenuPageNumber : int32_t {
  kPageTop = 0,
  kPageFolderList = 1,
  kPageFolderEdit = 2,
  kPagePack = 3,
  kPageLibrary = 4,
  kPageMail = 5,
  kPageNavi = 6,
  kPageSkillList = 7,
};

// MenuSubState values: -1 no dialog; the rest are the steps of the menu's dialogs.
enum MenuDialog : int32_t {
  kDialogNone = -1,
  kDialogSave1 = 1,  // "save?" asked three times over
  kDialogSave2 = 2,
  kDialogSave3 = 3,
  kDialogNotice = 4,  // a message shown until A (saved, not saved, the result of an action)
  kDialogFullEnergy = 5,
  kDialogSort = 6,      // the sort menu of the folder editor
  kDialogMailBody = 7,  // an e-mail being read
  kDialogRefused = 8,   // a folder rule or the skill check refused; A returns to the page
};

// The six entries of the top page, in order.
enum MenuEntry : int32_t {
  kEntryFolder = 0,
  kEntryLibrary = 1,
  kEntryFullEnergy = 2,
  kEntryNavi = 3,
  kEntryMail = 4,
  kEntrySave = 5,
  kMenuEntryCount = 6,
};

struct TerminalMenuRecord {
  int32_t MenuPage = kPageTop;
  int32_t MenuCursor = 0;  // cursor of the current page
  int32_t MenuSubState = kDialogNone;
  int32_t TopCursor = 0;     // the top page's entry, kept while a page below it is open
  int32_t FolderCursor = 0;  // the folder chosen on the folder list
  int32_t EditCursor = 0;    // the folder place the editor points at
  int32_t EditScroll = 0;    // first folder place shown
  int32_t PackCursor = 0;    // pack row
  int32_t PackScroll = 0;
  int32_t MarkedRow = -1;    // a pack row picked for a swap, -1 none
  int32_t MarkedPlace = -1;  // a folder place picked for a swap, -1 none
  int32_t SortCursor = 0;    // key 0..5 in the sort menu
  bool SortDescending = false;
  int32_t LibraryCategory = 0;  // 0 standard, 1 mega, 2 giga, 3 program advance
  int32_t LibraryScroll = 0;
  int32_t SkillCursor = 0;  // row of the skill list
  int32_t SkillScroll = 0;
  int32_t MailScroll = 0;
  int32_t LastError = 0;  // the last folder-rule error reported, for the dump and tests
};
extern TerminalMenuRecord TerminalMenu;

// The folder and pack as they were when the editor opened, for its cancel.
struct FolderBackupRecord {
  bool Active = false;
  int32_t Folder = 0;
  FolderRecord Saved;
  std::array<int32_t, kChipEntryTableSize> Pack{};
  std::array<int32_t, kChipEntryTableSize> PackList{};
  int32_t PackListLength = 0;
};
extern FolderBackupRecord FolderBackup;

void ResetTerminalMenu();

}  // namespace vyr
