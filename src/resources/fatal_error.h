// Failures of the handset files that end the run. The readers return them, so tests can check
// what went wrong without the process ending; the start-up wrappers report and end.
#pragma once

#include <optional>
#include <string>

namespace vyr {

struct FatalError {
  std::string logLine;     // the line for the log
  std::string playerText;  // what the player is told: what is wrong and with which file
};

// Empty on success.
using FatalResult = std::optional<FatalError>;

// Logs the line, tells the player in a message box and ends the process with status 1.
[[noreturn]] void EndWithFatalError(const FatalError& error);

}  // namespace vyr
