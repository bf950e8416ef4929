// Key waits outside the main loop.
#include "runtime/key_wait.h"

#include "runtime/graphics.h"
#include "runtime/input.h"

namespace vyr {
namespace {
// Waits for a key by polling the keyboard or by taking the next scripted key, as keySource
// selects.
KeyWaitSource keySource = KeyWaitSource::Keyboard;
}

void SetKeyWaitSource(KeyWaitSource source) {
  keySource = source;
}

KeyWaitSource CurrentKeyWaitSource() {
  return keySource;
}

bool WaitForAnyKey(AppContext& app, int32_t pollMs) {
  if (keySource == KeyWaitSource::Script) {
    if (!TakeNextScriptedKey()) return false;
    // The press is only queued so far; pumping lets a bound key reach KeyEvent.
    PumpEvents(app);
    return true;
  }
  for (;;) {
    PumpEvents(app);
    if (AnyKeyDown()) return true;
    SleepMs(pollMs);
  }
}

}  // namespace vyr
