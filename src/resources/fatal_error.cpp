// The one way a damaged or missing handset file ends the run.
#include "resources/fatal_error.h"

#include "runtime/dialog.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace vyr {

void EndWithFatalError(const FatalError& error) {
  LogError("{}", error.logLine);
  ShowErrorMessage("Vyr", error.playerText);
  EndProcess(1);
}

}  // namespace vyr
