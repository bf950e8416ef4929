// Waiting for a key outside the main loop (the file-check and error screens). A person's key
// comes from the keyboard; a headless run takes the next key of its input script instead, so
// such a wait never hangs.
#pragma once

#include <cstdint>

#include "runtime/app.h"

namespace vyr {

enum class KeyWaitSource { Keyboard, Script };
// Chosen once at start-up; the keyboard unless set.
void SetKeyWaitSource(KeyWaitSource source);
KeyWaitSource CurrentKeyWaitSource();

// Keyboard: pumps events every `pollMs` milliseconds until any key of the keyboard is down,
// then returns true. Script: presses the next scripted key and returns true, or returns false
// when the script has no key left.
bool WaitForAnyKey(AppContext& app, int32_t pollMs);

}  // namespace vyr
