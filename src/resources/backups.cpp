// Listing and restoring the save's backup generations. A restore only ever adds files to the
// rotation: the current save takes the restored generation's place in the list.
#include "resources/backups.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "resources/durable_files.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {
namespace fs = std::filesystem;

namespace {

// Reads the save's numbered backups, reports what each holds, and puts a chosen one in the save's
// place. Listing and restoring both go through Inspect, so a generation listed as damaged is also
// one that RestoreBackup refuses. A restore picked while the game runs takes two steps:
// RequestRestoreAtNextStart leaves a note file, and ApplyPendingRestore later reads it, calls
// RestoreBackup and deletes it. No state is kept in memory between calls; it lives in the files,
// and replacements go through WriteWhole or a rename.
std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it over `path`.
bool WriteWhole(const fs::path& path, const std::string& bytes, std::string& error) {
  const fs::path temp = fs::path(path.string() + ".tmp");
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fflush hands the buffered bytes to the system and fsync puts them on disk. Both come before
  // the rename, otherwise a power loss could leave the final name pointing at incomplete data.
  ok = ok && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  // The file is closed even after a failed write, and a failing close counts as a failed write.
  if (f && std::fclose(f) != 0) ok = false;
  std::error_code ec;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    // The message is built before the remove below, which overwrites ec.
    error = ok ? ec.message() : "could not write " + temp.string();
    fs::remove(temp, ec);
    return false;
  }
  SyncDirectory(path.parent_path());
  return true;
}

std::string LocalTime(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return "unknown time";
  const std::time_t t = status.st_mtime;
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Fills in size and time before the contents are checked, so a damaged generation is still listed
// with both. Its Chapter, Place and Money stay 0. If the size cannot be read, file_size yields its
// all-ones error value, which becomes -1 here.
BackupInfo Inspect(int n) {
  BackupInfo info;
  info.Generation = n;
  info.Path = BackupPath(n);
  std::error_code ec;
  info.Size = int64_t(fs::file_size(info.Path, ec));
  info.Modified = LocalTime(info.Path);
  std::vector<uint8_t> image;
  if (auto refusal = ReadScratchpadFile(info.Path, image)) {
    info.Damaged = true;
    info.Problem = refusal->logLine;
    return info;
  }
  SaveRecordWords words{};
  for (int32_t k = 0; k < kSaveRecordWords; ++k) {
    const size_t at = size_t(kSaveRecordOffset + 4 * k);
    // Words are stored high byte first: 00 00 01 2C gives 300. Each byte is widened to unsigned
    // before the shift, so a top byte of 0x80 or more does not overflow a signed int.
    words[k] = int32_t(uint32_t(image[at]) << 24 | uint32_t(image[at + 1]) << 16 |
                       uint32_t(image[at + 2]) << 8 | uint32_t(image[at + 3]));
  }
  const SaveSummary summary = SummariseSaveRecord(words);
  info.Chapter = summary.Chapter;
  info.Place = summary.Place;
  info.Money = summary.Money;
  return info;
}

fs::path RestoreNotePath() {
  return DataPath("Vyr.sp.restore");
}

}  // namespace

// Renaming over a symbolic link would replace the link itself, so one level of link is resolved
// here. A relative target counts from the link's folder: /data/Vyr.sp pointing to saves/a.sp gives
// /data/saves/a.sp. If the link cannot be read, the plain path is returned.
fs::path SaveFilePath() {
  const fs::path path = DataPath("Vyr.sp");
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::read_symlink(path, ec);
  if (ec) return path;
  return target.is_absolute() ? target : path.parent_path() / target;
}

fs::path BackupPath(int n) {
  return fs::path(SaveFilePath().string() + ".bak" + std::to_string(n));
}

// Missing generations are skipped, so a position in the list need not match the number; use
// Generation to name one.
std::vector<BackupInfo> ListBackups() {
  std::vector<BackupInfo> list;
  std::error_code ec;
  for (int n = 1; n <= kBackupGenerations; ++n) {
    if (fs::exists(BackupPath(n), ec)) list.push_back(Inspect(n));
  }
  return list;
}

std::string FormatBackupLine(const BackupInfo& info) {
  std::string line = fmt::format("{}  {}  {} bytes  ", info.Generation, info.Modified, info.Size);
  if (info.Damaged) return line + "damaged";
  return line + fmt::format("chapter {}  place {}  money {}", info.Chapter, info.Place, info.Money);
}

std::string RestoreBackup(int n) {
  if (n < 1 || n > kBackupGenerations) {
    return fmt::format("There is no backup generation {}; they are numbered 1 to {}.", n,
                       kBackupGenerations);
  }
  std::error_code ec;
  if (!fs::exists(BackupPath(n), ec)) {
    return fmt::format("There is no backup generation {} ({} is missing).", n,
                       BackupPath(n).string());
  }
  const BackupInfo chosen = Inspect(n);
  if (chosen.Damaged) {
    return fmt::format("Backup generation {} ({}) is damaged and was not restored: {}", n,
                       chosen.Path.string(), chosen.Problem);
  }
  // Everything is read before anything is written: the current save first, then the
  // generations other than the chosen one, in age order.
  std::vector<std::string> keep;
  const fs::path current = SaveFilePath();
  // A missing current save is no error, as there is then nothing to keep; one that exists but
  // cannot be read stops the restore.
  if (fs::exists(current, ec)) {
    auto bytes = ReadBytes(current);
    if (!bytes) return fmt::format("Could not read {}; nothing was changed.", current.string());
    keep.push_back(std::move(*bytes));
  }
  for (int g = 1; g <= kBackupGenerations; ++g) {
    if (g == n || !fs::exists(BackupPath(g), ec)) continue;
    auto bytes = ReadBytes(BackupPath(g));
    if (!bytes)
      return fmt::format("Could not read {}; nothing was changed.", BackupPath(g).string());
    keep.push_back(std::move(*bytes));
  }
  auto restored = ReadBytes(BackupPath(n));
  if (!restored)
    return fmt::format("Could not read {}; nothing was changed.", chosen.Path.string());
  // With a current file and three generations, the chosen one's place is the one freed, so
  // nothing is dropped. The writes go so that a stop at any point leaves every file's bytes
  // somewhere: the restored bytes are staged first, the generations are written oldest first
  // (each one's old bytes are already one place further down), and the staged file becomes
  // the save last.
  const fs::path staged = fs::path(current.string() + ".restoring");
  std::string error;
  if (!WriteWhole(staged, *restored, error)) {
    return fmt::format("Could not stage the restore: {}; nothing was changed.", error);
  }
  // For n = 2, keep holds the current save, old .bak1 and old .bak3. The loop rewrites .bak3 with
  // its own bytes, then .bak2 with old .bak1, then .bak1 with the current save.
  for (int i = int(std::min<size_t>(keep.size(), kBackupGenerations)) - 1; i >= 0; --i) {
    if (!WriteWhole(BackupPath(i + 1), keep[i], error)) {
      return fmt::format("Could not write {}: {} (the chosen save is kept as {})",
                         BackupPath(i + 1).string(), error, staged.string());
    }
  }
  fs::rename(staged, current, ec);
  if (ec) {
    return fmt::format("Could not replace {}: {} (the chosen save is kept as {})", current.string(),
                       ec.message(), staged.string());
  }
  SyncDirectory(current.parent_path());
  LogInfo("Restored backup generation {} as {}", n, current.string());
  return "";
}

// The number is not range-checked here; PendingRestore ignores a note outside the valid
// generations.
bool RequestRestoreAtNextStart(int n) {
  std::string error;
  if (!WriteWhole(RestoreNotePath(), std::to_string(n), error)) {
    LogWarn("Could not note the restore for the next start: {}", error);
    return false;
  }
  return true;
}

int PendingRestore() {
  const auto text = ReadBytes(RestoreNotePath());
  // The note must be exactly one digit from 1 to 3. An empty note, "12" or a digit followed by a
  // newline gives 0.
  if (!text || text->size() != 1 || (*text)[0] < '1' || (*text)[0] > '0' + kBackupGenerations) {
    return 0;
  }
  return (*text)[0] - '0';
}

void ApplyPendingRestore() {
  std::error_code ec;
  if (!fs::exists(RestoreNotePath(), ec)) return;
  if (const int n = PendingRestore()) {
    const std::string error = RestoreBackup(n);
    if (error.empty()) {
      LogInfo("Restored backup generation {} chosen in the settings", n);
    } else {
      LogError("{}", error);
    }
  }
  // Also reached when the note was malformed or the restore failed, so a bad request is not
  // repeated at each start.
  fs::remove(RestoreNotePath(), ec);
}

}  // namespace vyr
