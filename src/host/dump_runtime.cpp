// State dump: the runtime's per-frame values and the PC settings.
#include "config/pc_settings.h"
#include "config/settings_overlay.h"
#include "host/state_dump_parts.h"
#include "runtime/app.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/random.h"
#include "runtime/sound.h"

namespace vyr {

// Writes the runtime's frame, input, display, random and sound values into the dump, with the PC
// settings and the overlay in the form their own modules give them.
void DumpRuntime(nlohmann::json& j) {
  j["FrameCounter"] = Frame.FrameCounter;
  j["FrameTimeMs"] = Frame.FrameTimeMs;
  j["KeyEvent"] = Input.KeyEvent;
  j["HeldKeys"] = Input.HeldKeys;
  j["Scale"] = DisplayScale();
  // The dump is an exit hook set up before the window exists, so a run that ends early has no
  // present context and reports "windowed".
  j["WindowFullscreen"] = PresentContext() ? WindowFullscreenMode(*PresentContext()) : "windowed";
  j["RandomState"] = {RandomState.s0, RandomState.s1, RandomState.s2, RandomState.s3};
  j["Sound"] = {{"MixerOpen", Sound.MixerOpen},
                {"CurrentMusic", Sound.CurrentMusic},
                {"MasterLevel", Sound.MasterLevel}};
  j["PcSettings"] = PcSettingsJson(PcSettings);
  j["SettingsOverlay"] = DumpSettingsOverlay();
}

}  // namespace vyr
