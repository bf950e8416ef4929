// The twenty handset keys: names, key codes and default keyboard keys, in binding order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vyr {

constexpr int kHandsetKeyCount = 20;

// Key codes as the game logic sees them (bit values of KeyEvent and HeldKeys).
enum KeyCode : uint32_t {
  KEY_A = 0x01,
  KEY_B = 0x02,
  KEY_SELECT = 0x04,
  KEY_START = 0x08,
  KEY_RIGHT = 0x10,
  KEY_LEFT = 0x20,
  KEY_UP = 0x40,
  KEY_DOWN = 0x80,
  KEY_R = 0x100,
  KEY_L = 0x200,
  KEY_KP0 = 0x400,
};
// KP1..KP9 are 0x800 << (n - 1).
constexpr uint32_t KeypadCode(int n) {
  return n == 0 ? KEY_KP0 : 0x800u << (n - 1);
}

struct HandsetKey {
  std::string_view name;
  uint32_t code;
  uint16_t defaultScancode;
};

inline constexpr std::array<HandsetKey, kHandsetKeyCount> kHandsetKeys = {{
    {"UP", KEY_UP, 82},         {"DOWN", KEY_DOWN, 81},     {"LEFT", KEY_LEFT, 80},
    {"RIGHT", KEY_RIGHT, 79},   {"A", KEY_A, 29},           {"B", KEY_B, 27},
    {"SELECT", KEY_SELECT, 42}, {"START", KEY_START, 40},   {"L", KEY_L, 4},
    {"R", KEY_R, 22},           {"KP0", KeypadCode(0), 98}, {"KP1", KeypadCode(1), 89},
    {"KP2", KeypadCode(2), 90}, {"KP3", KeypadCode(3), 91}, {"KP4", KeypadCode(4), 92},
    {"KP5", KeypadCode(5), 93}, {"KP6", KeypadCode(6), 94}, {"KP7", KeypadCode(7), 95},
    {"KP8", KeypadCode(8), 96}, {"KP9", KeypadCode(9), 97},
}};

constexpr uint16_t kScancodeF1 = 58;
constexpr uint16_t kScancodeEscape = 41;
// The desktop edition's own keys beside the handset's: a screenshot and fast-forward.
constexpr uint16_t kScancodeF12 = 69;
constexpr uint16_t kScancodeTab = 43;

// Binding index of a handset key name ("UP" .. "KP9"), case-sensitive.
std::optional<int> HandsetKeyIndex(std::string_view name);

// The key code that a key-down of `scancode` reports under `bindings`: the later binding in
// table order wins when two share a scancode; 0 when the key is not bound.
uint32_t KeyCodeForScancode(const std::array<uint16_t, kHandsetKeyCount>& bindings,
                            uint16_t scancode);

}  // namespace vyr
