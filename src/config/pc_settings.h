// The desktop edition's own settings: display scale, full screen, the key bindings and the
// gamepad layout, kept in config.ini in the data directory.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/input.h"
#include "runtime/keys.h"

namespace vyr {

struct PcSettingsRecord {
  uint8_t Fullscreen = 0;
  int32_t Scale = 0;  // 0: chosen automatically at start-up
  std::array<uint16_t, kHandsetKeyCount> KeyBindings = DefaultKeyBindings();
  std::array<int8_t, kHandsetKeyCount> GamepadBindings = DefaultGamepadBindings();
  uint16_t ScreenshotKey = kScancodeF12;
  uint16_t FastForwardKey = kScancodeTab;
  int32_t FastForwardFactor = 4;  // 2..8

  static constexpr std::array<uint16_t, kHandsetKeyCount> DefaultKeyBindings() {
    return DefaultKeyScancodes();
  }
  static constexpr std::array<int8_t, kHandsetKeyCount> DefaultGamepadBindings() {
    return DefaultGamepadButtons();
  }
  bool operator==(const PcSettingsRecord&) const = default;
};

extern PcSettingsRecord PcSettings;

// The desktop edition's own keys, written in [controls] after the handset keys.
inline constexpr const char* kScreenshotKeyName = "SCREENSHOT";
inline constexpr const char* kFastForwardKeyName = "FAST_FORWARD";
constexpr int32_t kMinFastForward = 2;
constexpr int32_t kMaxFastForward = 8;

// The largest scale the program uses; a larger configured scale is used as this one.
constexpr int32_t kMaxScale = 8;

// config.ini as parsed text: the key lines of each section (the last line of a key wins) and,
// for writing the file back, the raw lines of each section in file order.
struct ConfigFile {
  std::map<std::string, std::map<std::string, std::string>> values;
  struct RawSection {
    std::string name;
    std::vector<std::string> lines;  // the header line first, line ends removed
  };
  std::vector<RawSection> sections;

  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
};
ConfigFile ParseConfigText(const std::string& text);

// The sections the settings record owns; all others are kept as they are when saving.
bool IsSettingsSection(const std::string& name);

// Applies the text of config.ini over `settings` (which holds the defaults or earlier values).
// Messages about bad values go to standard output.
void ApplyConfigText(const std::string& text, PcSettingsRecord& settings);

// The file that SavePcSettings writes: our sections in their fixed order, then every other
// section of `existingText` verbatim. CR LF between lines, none after the last.
std::string FormatConfigText(const PcSettingsRecord& settings, const std::string& existingText);

std::filesystem::path ConfigPath();

// Resets PcSettings to the defaults and applies config.ini when it can be read; the key
// bindings go on to the event pump.
void LoadPcSettings();
// Hands PcSettings' key and controller bindings to the event pump.
void ApplyKeyBindings();
// Rewrites config.ini through a temporary file, so a failed write leaves the old file whole.
// False (logged) when the file could not be written.
bool SavePcSettings(const PcSettingsRecord& settings);

// SDL's name of a controller button ("dpup", "leftshoulder"), or "none".
std::string GamepadButtonName(int8_t button);

}  // namespace vyr
