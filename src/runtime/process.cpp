// Exit hooks and the single exit path.
#include "runtime/process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/log.h"

namespace vyr {
namespace {
std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
EndProcessHandler handler = nullptr;
}  // namespace

void AddExitHook(std::function<void()> hook) {
  Hooks().push_back(std::move(hook));
}

void SetEndProcessHandler(EndProcessHandler h) {
  handler = h;
}

void EndProcess(int status) {
  if (handler) handler(status);
  // Hooks run once, newest first, even if a hook itself ends the process.
  auto hooks = std::move(Hooks());
  Hooks().clear();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
  LogInfo("Exiting with status {}", status);
  CloseLogFile();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace vyr
