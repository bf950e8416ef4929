// The desktop edition's own settings: display scale, full screen and the key bindings, kept
// in config.ini in the data directory.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/keys.h"

namespace vyr {

struct PcSettingsRecord {
  uint8_t Fullscreen = 0;
  int32_t Scale = 0;  // 0: chosen automatically at start-up
  std::array<uint16_t, kHandsetKeyCount> KeyBindings = DefaultKeyBindings();

  static constexpr std::array<uint16_t, kHandsetKeyCount> DefaultKeyBindings() {
    std::array<uint16_t, kHandsetKeyCount> keys{};
    for (int i = 0; i < kHandsetKeyCount; ++i) keys[i] = kHandsetKeys[i].defaultScancode;
    return keys;
  }
  bool operator==(const PcSettingsRecord&) const = default;
};

extern PcSettingsRecord PcSettings;

}  // namespace vyr
