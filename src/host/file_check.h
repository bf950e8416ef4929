// The start-up screen that waits for the handset files.
#pragma once

#include "runtime/app.h"

namespace vyr {

// Start-up: draws what is missing and waits for a key until Vyr.jar and Vyr.sp are both
// there. A run whose input script has no key left ends with status 1, naming the files.
void RunFileCheck(AppContext& app);

}  // namespace vyr
