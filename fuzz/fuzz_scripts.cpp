// Fuzzes the event-script machine: the input is a script bank (as bank 2 and, zipped or not,
// whatever the header points at) run for a bounded number of frames with keys from its tail.
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "host/reset_state.h"
#include "resources/game_state.h"
#include "scripts/message_window.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/random.h"

namespace {

constexpr int kFrames = 48;
constexpr uint32_t kKeys[] = {0, vyr::KEY_A, vyr::KEY_LEFT, vyr::KEY_RIGHT, vyr::KEY_B};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyr::SetLogQuiet(true);
  // The random-chip command saves the game: with no Vyr.sp there, nothing is ever written.
  vyr::SetDataDir("/nonexistent/vyr-fuzz-scripts");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  ResetAllState();
  SeedRandom(size);
  std::vector<uint8_t> bytes(data, data + size);
  // The bank as segment 14 and 15 (banks 2 and 3), and the reward pool of the random chip.
  Store.DataSegments[14] = bytes;
  Store.DataSegments[15] = bytes;
  Store.DataSegments[17] = bytes;
  // Bank 0 and 1 read a block of the image: let the header point into the input itself.
  Store.Scratchpad = bytes;
  if (size >= 8) {
    Store.ScratchpadHeader[kHeaderScenarioBase] = int32_t(data[0] - kScenarioScriptsRegion.Offset);
    Store.ScratchpadHeader[kHeaderScenarioScriptsSize] = int32_t(data[1]) << 8 | data[2];
    Store.ScratchpadHeader[kHeaderRequestScriptsSize] = int32_t(data[3]);
  }
  const int32_t bank = size > 0 ? data[size - 1] % 5 : 0;
  const int32_t number = size > 1 ? data[size - 2] % 8 : 1;
  StartScript(number, bank);
  for (int frame = 0; frame < kFrames && ScriptMachine.RunningFlag != kScriptEnded; ++frame) {
    Input.KeyEvent = size > 0 ? kKeys[data[size_t(frame) % size] % 5] : 0;
    RunScriptFrame();
    FUZZ_CHECK(ScriptMachine.ProgramCounter >= 0 &&
               ScriptMachine.ProgramCounter <= kScriptBufferWords);
    // A scene answering a battle request clears it, so scripts may request again.
    ScriptRequests.TransitionCountdown = 0;
  }
  return 0;
}
