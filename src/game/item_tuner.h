// The item tuner sub-scene.
#pragma once

namespace vyr {

// One frame of the item tuner (GameMode 10).
void ItemTunerStep();
// Back to its opening state before the scene switches to it.
void ResetItemTuner();

}  // namespace vyr
