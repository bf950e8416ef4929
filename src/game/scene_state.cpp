// Scene control record.
#include "game/scene_state.h"

namespace vyr {

SceneControl Scene;

void ResetSceneControl() {
  Scene = SceneControl{};
}

}  // namespace vyr
