// The battle scene.
#pragma once

namespace vyr {

// One frame of the battle (GameMode 1). On its first frame it takes the battle request of
// SceneRequests (resources/scene_state.h) and clears it.
void BattleScene();

}  // namespace vyr
