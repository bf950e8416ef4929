// The installers over arbitrary resource bytes: scenario and request files, quest.dat, the
// scenario base and the image size, then the request state and the board.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "resources/game_state.h"
#include "fuzz_input.h"
#include "resources/installers.h"
#include "resources/resource_index.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"

using vyr::fuzz::Reader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  static const bool once = [] {
    SetDataDir("/nonexistent-vyr-fuzz");  // writes fail cleanly; nothing reaches a disk
    return true;
  }();
  (void)once;
  Reader in{data, size};
  ResetScratchpadStore();
  ResetResources();
  ResetGameState();
  ResetInstallerState();
  Store.Scratchpad.assign(size_t(kScenarioFixedSize) + size_t(in.Byte()) * 64, 0);
  Store.ScratchpadHeader[kHeaderScenarioBase] = (in.Byte() - 8) * 32;
  const int32_t scenario = in.Byte() % 9;
  const int32_t request = in.Byte() % 4 - 1;
  Progress.ChapterCounter = in.Byte() % 11;
  Progress.RequestCompleted = in.Byte() & 1;
  Progress.CurrentRequest = in.Byte() - 64;
  Progress.ClearedRequests[0] = uint32_t(in.Byte()) * 0x01010101u;
  const char* files[] = {"m.dat", "e.jar", "s.dat"};
  for (const char* f : files) {
    Resources.ResourceIndex[fmt::format("data/scenario/{}/{}", scenario, f)] = in.Piece();
  }
  const char* questFiles[] = {"m.dat", "e.jar", "s.jar"};
  for (const char* f : questFiles) {
    Resources.ResourceIndex[fmt::format("data/quest/{}/{}", request, f)] = in.Piece();
  }
  Resources.ResourceIndex["data/quest/quest.dat"] = in.Piece();

  const auto size0 = Store.Scratchpad.size();
  InstallScenario(scenario);
  InstallRequest(request);
  if (in.Byte() & 1) ClearRequestState();
  BuildRequestBoard();
  if (Store.Scratchpad.size() != size0) __builtin_trap();  // the image never changes size
  return 0;
}
