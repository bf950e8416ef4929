// The settings window's "Backups" section: the save's generations with a restore button.
#pragma once

namespace vyr {

// Draws the section inside the settings window (installed with SetBackupsSection).
void DrawBackupsSection();

}  // namespace vyr
