// The save's backup generations (Vyr.sp.bak1 newest to .bak3 oldest) as the player sees them:
// listed with what each holds, and restored without losing any file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vyr {

constexpr int kBackupGenerations = 3;

// Vyr.sp in the data directory; when it is a symbolic link, the file it points to, so the
// link stays a link and the backups lie beside the real file.
std::filesystem::path SaveFilePath();
// Generation n (1..3) of the save: the save's path with ".bakN" added.
std::filesystem::path BackupPath(int n);

struct BackupInfo {
  int Generation = 0;
  std::filesystem::path Path;
  bool Damaged = false;  // the header or the save record cannot be read
  std::string Problem;   // why, when damaged
  int64_t Size = 0;
  std::string Modified;  // local date and time, "YYYY-MM-DD HH:MM:SS"
  int32_t Chapter = 0, Place = 0, Money = 0;
};
// The generations that exist, newest first.
std::vector<BackupInfo> ListBackups();
// "1  2026-12-15 08:10:22  410624 bytes  chapter 1  place 0  money 0", or "... damaged".
std::string FormatBackupLine(const BackupInfo& info);

// Makes generation n the current save. The file it replaces becomes .bak1 and the other
// generations move down to fill the gap, so all of them are kept. Refuses a missing or
// damaged generation with nothing changed. Returns "" on success, else the message.
std::string RestoreBackup(int n);

// A restore chosen in the settings overlay waits for the next start: it is noted in
// Vyr.sp.restore and carried out before the save is loaded.
bool RequestRestoreAtNextStart(int n);
// The generation waiting to be restored, or 0.
int PendingRestore();
// Carries out a waiting restore (logged), then forgets it whatever the outcome.
void ApplyPendingRestore();

}  // namespace vyr
