// Error message boxes: the system box for windowed runs, a log line otherwise.
#include "runtime/dialog.h"

#include <string>

#include <SDL.h>

#include "runtime/log.h"

namespace vyr {
namespace {
ErrorMessageHandler handler;
ConfirmHandler confirmHandler;

bool SystemConfirm(std::string_view title, std::string_view text) {
  const std::string t(title), m(text);
  // Cancel answers both Return and Escape, so a stray key never confirms.
  const SDL_MessageBoxButtonData buttons[] = {
      {0, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
       "Cancel"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = SDL_GetKeyboardFocus();
  data.title = t.c_str();
  data.message = m.c_str();
  data.numbuttons = 2;
  data.buttons = buttons;
  int chosen = 0;
  if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
  return chosen == 1;
}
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
  confirmHandler = SystemConfirm;
}

bool AskOkCancel(std::string_view title, std::string_view text) {
  if (confirmHandler) return confirmHandler(title, text);
  LogInfo("{}: {} (answered Cancel: no message box in this run)", title, text);
  return false;
}

void SetConfirmHandler(ConfirmHandler h) {
  confirmHandler = std::move(h);
}

void SetErrorMessageHandler(ErrorMessageHandler h) {
  handler = std::move(h);
}

}  // namespace vyr
