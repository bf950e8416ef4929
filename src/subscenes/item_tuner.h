// The item tuner sub-scene.
#pragma once

#include "scripts/scene_calls.h"

namespace vyr {

// One frame of the item tuner (GameMode 10).
void ItemTunerStep();
// ResetItemTuner, which a script calls, is declared in scripts/scene_calls.h.

}  // namespace vyr
