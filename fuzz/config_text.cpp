// Fuzzes the config.ini reader and the writer that keeps foreign sections.
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "config/pc_settings.h"
#include "runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  const std::string text(reinterpret_cast<const char*>(data), size);
  PcSettingsRecord settings;
  ApplyConfigText(text, settings);
  FUZZ_CHECK(settings.Scale >= 0 && settings.Scale <= kMaxScale && settings.Fullscreen <= 1);
  for (int8_t button : settings.GamepadBindings) {
    FUZZ_CHECK(button >= kNoGamepadButton && button < kGamepadButtonCount);
  }
  // Writing the settings back and reading the result gives the same settings, whatever
  // sections the old file held.
  const std::string written = FormatConfigText(settings, text);
  PcSettingsRecord reread;
  ApplyConfigText(written, reread);
  FUZZ_CHECK(reread == settings);
  return 0;
}
