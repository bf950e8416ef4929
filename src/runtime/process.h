// Ending the process. Every exit path of the program (quit request, title exit, fatal data
// error, --frames) goes through EndProcess so that the exit hooks (state dump, log) run.
#pragma once

#include <functional>

namespace vyr {

void AddExitHook(std::function<void()> hook);
[[noreturn]] void EndProcess(int status);

// Tests that drive code which may end the process install a handler that throws instead.
using EndProcessHandler = void (*)(int status);
void SetEndProcessHandler(EndProcessHandler handler);

}  // namespace vyr
