// The settings window's "Online" section (the service address and the connection test) and
// the `vyr --check-online` command that runs the same test from a shell.
#pragma once

#include <string>

#include "host/options.h"

namespace vyr {

// Draws the section inside the settings window (installed with SetOnlineSection). The test
// runs on a thread of its own, so the window keeps drawing while it waits; its report is shown
// under the button and written to vyr.log.
void DrawOnlineSection();

// For the state dump: whether a test runs, and the report last shown ("" before the first).
bool ConnectionTestRunning();
const std::string& LastConnectionReport();

// Prints the service address and the test's report; returns the outcome's exit status.
int CheckOnlineCommand(const CommandLine& options);

}  // namespace vyr
