// The request board sub-scene.
#pragma once

namespace vyr {

// One frame of the request board (GameMode 6).
void RequestBoardStep();

}  // namespace vyr
