// Scene dispatch table.
#include "game/scenes.h"

#include <array>

#include "game/scene_state.h"

namespace vyr {
namespace {
std::array<SceneStep, 13> steps{};  // index GameMode + 2
}

void ConnectScene(int32_t mode, SceneStep step) {
  // Modes start at -2, so adding 2 maps -2..10 onto slots 0..12. Other modes are ignored, and
  // connecting a mode again replaces its step.
  if (mode + 2 >= 0 && mode + 2 < int32_t(steps.size())) steps[mode + 2] = step;
}

void RunSceneStep(AppContext& app) {
  const int32_t index = Scene.GameMode + 2;
  if (index < 0 || index >= int32_t(steps.size()) || !steps[index]) return;
  steps[index](app);
}

}  // namespace vyr
