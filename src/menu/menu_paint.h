// The terminal menu's painter: one page at a time, chosen by MenuPage, with the message
// window (the help line or the open dialog) at the bottom.
#pragma once

#include <cstdint>

namespace vyr {

inline constexpr int32_t kMenuRows = 8;  // list rows shown at once on every list page

void PaintTerminalMenu();

// Labels of the top page's entries.
extern const char* const kMenuEntryLabels[6];

}  // namespace vyr
