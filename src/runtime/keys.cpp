// Handset key lookups.
#include "runtime/keys.h"

namespace vyr {

// Looks up handset keys by scanning kHandsetKeys, whose order the bindings share.
std::optional<int> HandsetKeyIndex(std::string_view name) {
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    if (kHandsetKeys[i].name == name) return i;
  }
  return std::nullopt;
}

uint32_t KeyCodeForScancode(const std::array<uint16_t, kHandsetKeyCount>& bindings,
                            uint16_t scancode) {
  uint32_t code = 0;
  // No early exit: with scancode 29 at indexes 0 and 4, the result is KEY_A.
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    if (bindings[i] == scancode) code = kHandsetKeys[i].code;
  }
  return code;
}

}  // namespace vyr
