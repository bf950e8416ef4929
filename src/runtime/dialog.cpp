// Error message boxes: the system box for windowed runs, a log line otherwise.
#include "runtime/dialog.h"

#include <string>

#include <SDL.h>

#include "runtime/log.h"

namespace vyr {
namespace {
ErrorMessageHandler handler;
}  // namespace

void ShowErrorMessage(std::string_view title, std::string_view text) {
  LogError("{}: {}", title, text);
  if (handler) handler(title, text);
}

void InstallMessageBoxDialogs() {
  handler = [](std::string_view title, std::string_view text) {
    const std::string t(title), m(text);
    // A failure to show the box leaves the log line as the only report.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), nullptr);
  };
}

void SetErrorMessageHandler(ErrorMessageHandler h) {
  handler = std::move(h);
}

}  // namespace vyr
