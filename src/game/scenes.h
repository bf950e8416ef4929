// The scene dispatch: one step of the scene selected by GameMode.
#pragma once

#include "runtime/app.h"

namespace vyr {

using SceneStep = void (*)(AppContext& app);

// Runs the step of the current GameMode, when GameMode + 2 lies in 0..12 and a scene is
// connected for it; otherwise nothing is stepped (the frame is still presented and paced).
void RunSceneStep(AppContext& app);

// Connects a scene step to a GameMode value (-2..10).
void ConnectScene(int32_t mode, SceneStep step);

}  // namespace vyr
