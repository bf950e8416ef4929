// The terminal menu: folders, pack, library, navi skills, mail and saving.
#pragma once

namespace vyr {

// One frame of the terminal menu (GameMode 4). On entry it resets itself when
// SceneRequests.ResetTerminalMenu is set, and clears the flag.
void TerminalMenuStep();

}  // namespace vyr
