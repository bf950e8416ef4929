// The in-game options, which run in place of the title while open.
#pragma once

namespace vyr {

// One frame of the options.
void OptionsStep();

}  // namespace vyr
