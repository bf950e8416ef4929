// State dump: the title screen.
#include "host/state_dump_parts.h"
#include "title/title.h"
#include "resources/scene_state.h"

namespace vyr {

void DumpTitle(nlohmann::json& j) {
  j["TitleCursor"] = Title.TitleCursor;
  j["TitleStep"] = Title.TitleStep;
  j["OptionsOpen"] = Scene.OptionsOpen;
  j["HintFrames"] = Title.HintFrames;
}

}  // namespace vyr
