// Message boxes for failures the player must see before the process ends. Windowed runs show
// a system message box; headless runs and tests only log, so nothing ever waits for a click.
#pragma once

#include <functional>
#include <string_view>

namespace vyr {

// Logs `text` and shows it to the player with the installed implementation.
void ShowErrorMessage(std::string_view title, std::string_view text);

// The default implementation only logs. Windowed start-up installs the system message box.
void InstallMessageBoxDialogs();

// Tests replace the implementation to see what the player would be told; null restores the
// logging-only default.
using ErrorMessageHandler = std::function<void(std::string_view title, std::string_view text)>;
void SetErrorMessageHandler(ErrorMessageHandler handler);

// Asks the player a question with the buttons OK and Cancel, Cancel the default; true for OK.
// Without the system box (headless runs, tests) the question is logged and answered Cancel.
bool AskOkCancel(std::string_view title, std::string_view text);
using ConfirmHandler = std::function<bool(std::string_view title, std::string_view text)>;
void SetConfirmHandler(ConfirmHandler handler);

}  // namespace vyr
