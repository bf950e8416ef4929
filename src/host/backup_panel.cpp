// A restore chosen here only takes effect at the next start: the running game keeps the save
// it loaded, and the file is replaced before anything reads it.
#include "host/backup_panel.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "resources/backups.h"

namespace vyr {
namespace {
int asked = 0;  // the generation whose restore waits for confirmation
// The list is read from disk now and then rather than in every frame of the window.
std::vector<BackupInfo> listed;
int framesSinceRead = 0;
}  // namespace

void DrawBackupsSection() {
  if (!ImGui::CollapsingHeader("Backups")) return;
  if (framesSinceRead++ % 60 == 0) listed = ListBackups();
  const auto& backups = listed;
  if (backups.empty()) ImGui::TextUnformatted("No backups yet.");
  for (const BackupInfo& info : backups) {
    // The button goes before the line: after a wrapped line it would sit past the window's edge.
    if (!info.Damaged) {
      if (ImGui::SmallButton(fmt::format("Restore##{}", info.Generation).c_str())) {
        asked = info.Generation;
        ImGui::OpenPopup("Restore backup?");
      }
      ImGui::SameLine();
    }
    ImGui::TextWrapped("%s", FormatBackupLine(info).c_str());
  }
  if (const int pending = PendingRestore()) {
    ImGui::TextWrapped("Generation %d will be restored at the next start.", pending);
  }
  if (ImGui::BeginPopupModal("Restore backup?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextWrapped(
        "Restore generation %d at the next start? The current save is kept as a backup.", asked);
    if (ImGui::Button("Restore")) {
      RequestRestoreAtNextStart(asked);
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
}

}  // namespace vyr
