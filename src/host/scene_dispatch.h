// The one place that runs the scene GameMode selects.
#pragma once

#include "runtime/app.h"

namespace vyr {

// Runs one frame of the scene of the current GameMode; a value that names no scene runs
// nothing (the frame is still presented and paced).
void RunSceneStep(AppContext& app);

}  // namespace vyr
