// Built-in scenes for benchmarks and tests: "draw" (a drawing-heavy frame) and "sound:L"
// (plays one effect at sound level L and waits for it to be heard).
#pragma once

#include <string>

#include "game/scenes.h"
#include "runtime/app.h"

namespace vyr {

// True for the names that TestSceneStep knows.
bool IsTestSceneName(const std::string& name);
// The step of the named scene; nullptr for an empty name (the game itself).
SceneStep TestSceneStep(const std::string& name);

void DrawTestSceneStep(AppContext& app);

}  // namespace vyr
