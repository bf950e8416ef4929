// One turn of the main loop, the same for the game, headless runs and tests.
#pragma once

#include "runtime/app.h"

namespace vyr {

// One paced turn: the turn's scripted input and window events, the step of the test scene
// named on the command line or else of the current GameMode, the margin bars and the present,
// the capture the command line asks for, and the wait for the end of the 62.5 ms slot. Ends
// the process when the command line's --frames turns have run.
void RunOneTurn(AppContext& app);

}  // namespace vyr
