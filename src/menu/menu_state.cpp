// The terminal menu's records.
#include "menu/menu_state.h"

namespace vyr {

TerminalMenuRecord TerminalMenu;
FolderBackupRecord FolderBackup;

void ResetTerminalMenu() {
  TerminalMenu = TerminalMenuRecord{};
  FolderBackup = FolderBackupRecord{};
}

}  // namespace vyr
