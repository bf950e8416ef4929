// Open game controllers, keyed by joystick instance.
#include "runtime/gamepad.h"

#include <map>

#include <SDL.h>

#include "runtime/log.h"

namespace vyr {
namespace {

// Keeps one open handle per controller in a map built on first use: device events add and remove
// entries, the held-key poll reads them, and closing empties the map. Translating a single button
// needs only the bindings.
std::map<SDL_JoystickID, SDL_GameController*>& Controllers() {
  static std::map<SDL_JoystickID, SDL_GameController*> controllers;
  return controllers;
}

}  // namespace

bool HandleGamepadDeviceEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
    if (!controller) return true;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    auto [it, added] = Controllers().emplace(id, controller);
    if (added) {
      LogInfo("Game controller connected: {}", SDL_GameControllerName(controller));
    } else {
      SDL_GameControllerClose(controller);  // opening again only raised its reference count
    }
    return true;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    // Here `which` is the instance id, the map's key; in the added event above it is a device
    // index, hence the lookup through the joystick there.
    auto it = Controllers().find(event.cdevice.which);
    if (it != Controllers().end()) {
      SDL_GameControllerClose(it->second);
      Controllers().erase(it);
    }
    return true;
  }
  return false;
}

uint32_t KeyCodeForGamepadButton(const std::array<int8_t, kHandsetKeyCount>& bindings,
                                 int8_t button) {
  uint32_t code = 0;
  // Negative entries mean unbound, so a negative button must not be compared with them.
  if (button < 0) return 0;
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    // No break: with button 0 bound at entries 2 and 5, entry 5's code is returned, while
    // GamepadHeldKeys reports both.
    if (bindings[i] == button) code = kHandsetKeys[i].code;
  }
  return code;
}

uint32_t GamepadHeldKeys(const std::array<int8_t, kHandsetKeyCount>& bindings) {
  uint32_t held = 0;
  for (const auto& [id, controller] : Controllers()) {
    for (int i = 0; i < kHandsetKeyCount; ++i) {
      if (bindings[i] >= 0 &&
          SDL_GameControllerGetButton(controller, SDL_GameControllerButton(bindings[i]))) {
        held |= kHandsetKeys[i].code;
      }
    }
  }
  return held;
}

void CloseGamepads() {
  for (const auto& [id, controller] : Controllers()) SDL_GameControllerClose(controller);
  // Drops the closed handles so that a later poll cannot use them.
  Controllers().clear();
}

}  // namespace vyr
