// Keys as the game sees them: KeyEvent (the last handset key pressed, cleared by the scene
// that acts on it) and HeldKeys (the keys held this frame), refreshed by the event pump.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/app.h"
#include "runtime/keys.h"

union SDL_Event;

namespace vyr {

struct InputState {
  uint32_t KeyEvent = 0;
  uint32_t HeldKeys = 0;
};
extern InputState Input;

// Game controller buttons as SDL numbers them (SDL_GameControllerButton); -1 binds nothing.
constexpr int8_t kNoGamepadButton = -1;
constexpr int8_t kGamepadButtonCount = 21;

// The scancode bound to each handset key, in kHandsetKeys order.
constexpr std::array<uint16_t, kHandsetKeyCount> DefaultKeyScancodes() {
  std::array<uint16_t, kHandsetKeyCount> keys{};
  for (int i = 0; i < kHandsetKeyCount; ++i) keys[i] = kHandsetKeys[i].defaultScancode;
  return keys;
}
// D-pad for the arrows, A and B, Back for SELECT, Start, the shoulders for L and R; the
// keypad keys have no button of their own.
constexpr std::array<int8_t, kHandsetKeyCount> DefaultGamepadButtons() {
  std::array<int8_t, kHandsetKeyCount> buttons{};
  for (auto& b : buttons) b = kNoGamepadButton;
  constexpr int8_t layout[10] = {11, 12, 13, 14, 0, 1, 4, 6, 9, 10};
  for (int i = 0; i < 10; ++i) buttons[i] = layout[i];
  return buttons;
}

// The bindings the event pump reads. The configuration owns the player's choice and copies it
// here whenever it changes, so the runtime needs nothing from the configuration.
struct KeyBindingRecord {
  std::array<uint16_t, kHandsetKeyCount> Keys = DefaultKeyScancodes();
  std::array<int8_t, kHandsetKeyCount> GamepadButtons = DefaultGamepadButtons();
  uint16_t ScreenshotKey = kScancodeF12;   // saves the presented screen as a PNG
  uint16_t FastForwardKey = kScancodeTab;  // runs the game faster while held
};
extern KeyBindingRecord KeyBindings;
void ResetKeyBindings();

// Requests of the desktop edition's own keys, for the main loop to act on after the present.
struct ComfortRequestRecord {
  bool Screenshot = false;  // the screenshot key went down; cleared when the picture is saved
};
extern ComfortRequestRecord ComfortRequests;

// Reads window events once: a quit request ends the process, bound key-downs set KeyEvent,
// F1 runs the settings overlay, and HeldKeys is rebuilt from the keyboard state.
void PumpEvents(AppContext& app);

// Hands a window event to the recorder when --record is on (the event pump and the settings
// overlay's loop call it for every event they read).
void RecordInputEvent(const SDL_Event& event);

// True when any key of the whole keyboard is down (the file-check screen polls this).
bool AnyKeyDown();

// The settings overlay, run by the pump when F1 is pressed. Installed by start-up.
using OverlayRunner = void (*)(AppContext& app);
void SetOverlayRunner(OverlayRunner runner);

// Scripted input for headless runs: key-downs and key-ups at given main-loop turns, fed into
// the same event queue as real keys, plus the pointer and typed text that the settings
// overlay needs.
struct ScriptedKey {
  enum class Kind { Key, Click, Text, Rebind, Pad, RebindPad };
  Kind kind = Kind::Key;
  int32_t turn = 0;           // turn of the key-down
  int32_t count = 1;          // turns the key stays down
  int32_t bindingIndex = -1;  // handset key: pressed through its binding at that moment
  uint16_t scancode = 0;      // any other key: this scancode
  std::string name;           // as written in the script, for messages
  int32_t x = 0, y = 0;       // Click: window pixel
  std::string text;           // Text: the characters typed
  int8_t button = -1;         // Pad: the controller button
};

// Parses an input script; blank lines and lines starting with '#' are skipped. Lines:
//   TURN press KEY          key down for one turn
//   TURN hold KEY COUNT     key down for COUNT turns
//   TURN click X Y          left click at window pixel (X, Y): the pointer moves there at
//                           TURN, the button goes down at TURN + 1 and up at TURN + 2
//   TURN type TEXT          text typed into the focused text field (one word, < 32 bytes)
//   TURN rebind KEY         clicks the settings overlay's binding button of handset key KEY
//   TURN pad BUTTON         presses a button ("a", "dpup", "start") of a virtual game
//                           controller for one turn (connected at turn 0, usable from 1)
//   TURN rebind-pad KEY     clicks the overlay's gamepad binding button of handset key KEY
// KEY is a handset key name or an SDL key name ("F1", "Escape"). Returns a message naming the
// first malformed line, or "" on success.
std::string ParseInputScript(const std::string& text, std::vector<ScriptedKey>& out);

// The scripted pointer, for the settings overlay (the only user of the mouse). Active once a
// script has clicked; it then stands in for the real mouse.
struct ScriptedPointerState {
  bool active = false;
  int32_t x = 0, y = 0;
  bool down = false;
};
const ScriptedPointerState& ScriptedPointer();
// The binding that a "rebind" or "rebind-pad" line asked for (index -1: none); cleared by
// taking it.
struct ScriptedRebind {
  int32_t index = -1;
  bool gamepad = false;
};
ScriptedRebind TakeScriptedRebind();

void SetInputScript(std::vector<ScriptedKey> keys);
bool HasInputScript();
// Called by the main loop at the start of each turn: queues that turn's key events.
void BeginInputTurn(int32_t turn);
// For screens that wait for a key outside the main loop: presses the next scripted key now
// (its whole hold collapsed into this moment). False when no scripted key is left.
bool TakeNextScriptedKey();

}  // namespace vyr
