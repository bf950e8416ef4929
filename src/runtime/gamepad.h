// Game controllers as handset keys: controllers are opened as they are connected, and their
// buttons stand for handset keys through the runtime's KeyBindings.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/keys.h"

union SDL_Event;

namespace vyr {

// Opens and closes controllers on device events. True when the event was a device event.
bool HandleGamepadDeviceEvent(const SDL_Event& event);

// The key code that pressing `button` reports under `bindings`: the later binding in table
// order wins, as for keys; 0 when the button is not bound.
uint32_t KeyCodeForGamepadButton(const std::array<int8_t, kHandsetKeyCount>& bindings,
                                 int8_t button);

// The codes of the handset keys whose buttons are held on any open controller.
uint32_t GamepadHeldKeys(const std::array<int8_t, kHandsetKeyCount>& bindings);

// Closes every open controller.
void CloseGamepads();

}  // namespace vyr
