// Built-in scenes for benchmarks and tests: "draw" (a drawing-heavy frame), "sprites" (sheet
// frames and numbers), "text" (forty lines of text) and "sound:L"
// (plays one effect at sound level L and waits for it to be heard).
#pragma once

#include <string>

#include "runtime/app.h"

namespace vyr {

// True for the names that RunTestSceneStep knows.
bool IsTestSceneName(const std::string& name);
// One frame of the named test scene; an unknown name runs nothing.
void RunTestSceneStep(AppContext& app, const std::string& name);

void DrawTestSceneStep(AppContext& app);

}  // namespace vyr
