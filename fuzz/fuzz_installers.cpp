// The installers over arbitrary resource bytes: scenario and request files, quest.dat, the
// scenario base, then the request state and the board. Saves go to an in-memory file that the
// input may make fail; a failed install-and-save must leave the image as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "fuzz_input.h"
#include "resources/game_state.h"
#include "resources/installers.h"
#include "resources/resource_index.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"

using vyr::fuzz::Reader;

namespace {

// The file as the chapter install's successful save left it (the later saves are not
// compared, so they are not copied), and which save (counted from 1) fails.
std::vector<uint8_t> savedFile;
bool keepSaved = false;
int32_t saves = 0;
int32_t failingSave = 0;

// A zeroed image of the size the target uses, to compare a restored image with.
const std::vector<uint8_t> zeroImage(size_t(vyr::kMinImageSize), 0);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vyr;
  SetLogQuiet(true);
  SetScratchpadFileWriter([](const std::filesystem::path&, std::span<const uint8_t> head,
                             std::span<const uint8_t> image) {
    if (++saves == failingSave) return false;
    if (!keepSaved) return true;
    fuzz::CopyInto(savedFile, head.size() + image.size(), 0, head);
    fuzz::CopyInto(savedFile, savedFile.size(), head.size(), image);
    return true;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  Reader in{data, size};
  ResetResources();
  ResetGameState();
  ResetInstallerState();
  saves = 0;
  failingSave = in.Byte() % 4;  // 0: every save succeeds
  // A whole image, so saves are not refused; the base may put the scenario area anywhere,
  // including partly or wholly outside it.
  fuzz::ResetStoreKeepingImage(size_t(kMinImageSize));
  Store.ScratchpadHeader[kHeaderScenarioBase] = (in.Byte() << 8 | in.Byte()) * 8 - 16384;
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
  // The chapter install as the title runs it: installed and saved together, or not at all.
  // Nothing above writes the image, so a failed one must leave it all zeros.
  keepSaved = true;
  savedFile.clear();
  const bool installed =
      InstallAndSave([scenario] { InstallScenario(scenario); }, [] { return SaveGame(false); });
  keepSaved = false;
  FUZZ_CHECK(installed || Store.Scratchpad == zeroImage);
  // What was saved is what the game holds.
  FUZZ_CHECK(!installed || (savedFile.size() == kFileHeaderSize + Store.Scratchpad.size() &&
                            std::equal(Store.Scratchpad.begin(), Store.Scratchpad.end(),
                                       savedFile.begin() + kFileHeaderSize)));
  InstallRequest(request);
  if (in.Byte() & 1) ClearRequestState();
  BuildRequestBoard();
  FUZZ_CHECK(Store.Scratchpad.size() == size0);  // the image never changes size
  return 0;
}
