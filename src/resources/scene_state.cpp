// Scene control and scene request records.
#include "resources/scene_state.h"

namespace vyr {

SceneControl Scene;
SceneRequestRecord SceneRequests;

void ResetSceneControl() {
  Scene = SceneControl{};
}

void ResetSceneRequests() {
  SceneRequests = SceneRequestRecord{};
}

}  // namespace vyr
