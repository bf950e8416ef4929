// What the hub's own files share: the drawing of the place, the frames of its transitions and
// the hand-overs to other scenes. Not for other scenes.
#pragma once

#include <cstdint>

namespace vyr {

inline constexpr uint32_t kHubBackdropColour = 0xFF3A2418;
inline constexpr uint32_t kPictureFrameColour = 0xFFE0D0C0;

// Left edge of person slot 0..2.
int32_t HubPersonX(int32_t slot);
// The backdrop, the place picture and the people.
void DrawHubPlace();

// The frames that take priority over the normal hub frame.
void MoveCountdownFrame();
void BattleCountdownFrame();
void JackFrame();

// SceneRequest 3: the story end, back to the title.
void RunStoryEnd();
// Opens a sub-scene that comes back to the hub.
void OpenSubScene(int32_t mode);
// The terminal place's jack-in entries: 0 the request board, 1 the chip trader.
void OpenTerminalEntry(int32_t entry);

}  // namespace vyr
