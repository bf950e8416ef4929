// A built-in drawing-heavy scene for benchmarks and tests of the drawing path.
#pragma once

#include "runtime/app.h"

namespace vyr {
void DrawTestSceneStep(AppContext& app);
}
