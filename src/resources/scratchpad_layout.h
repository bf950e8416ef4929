// Where things lie in the scratchpad image: the header words by name and the regions of the
// scenario area. Every reader and writer of the image names them from here.
#pragma once

#include <array>
#include <cstdint>

namespace vyr {

// Indices into ScratchpadHeader: words 0..74 are persisted at image offset 0, 75 and 76 are
// run-time words.
enum HeaderWord : int32_t {
  kHeaderSegmentSizes = 0,  // 0..36: byte sizes of the data segments
  kHeaderRequestId = 38,    // the request being installed
  // A pending install: 1 while the next chapter installs, 2 while a request installs, 7 while
  // the in-game options restart the game, 0 when none.
  kHeaderInstalling = 39,
  kHeaderRequestScriptsSize = 40,  // sizes of the zipped blocks of the scenario area
  kHeaderRequestMessagesSize = 41,
  kHeaderScenarioScriptsSize = 42,
  kHeaderScenarioMessagesSizes = 43,  // 43..47, the five message blocks
  kHeaderScenarioBase = 48,           // image offset of the scenario area
  kHeaderDataPresent = 49,            // 0: the handset's first download never happened
  kHeaderBoardVisited = 50,           // -1 once the request board or the network menu is opened
  kHeaderServiceYear = 51,            // the service's date at the last registration
  kHeaderServiceMonth = 52,
  kHeaderSoundLevel = 53,  // 0..3
  kHeaderRankingScore = 54,
  kHeaderRankingYear = 55,
  kHeaderRankingMonth = 56,
  kHeaderRankingPlace = 57,
  // The six markers 58..63, also kept in the save record and shown as badges on the title.
  // The first is set when the last chapter's ending is reached and raises the request level.
  kHeaderEndingMarker = 58,
  // Markers 59..62 are the library's completion flags: standard, mega, giga, program advance.
  kHeaderLibraryComplete = 59,
  kHeaderAllRequestsCleared = 63,  // the last marker
  kHeaderBusterMax = 70,           // 0 off, 1 on
  kHeaderPlayerNumber = 71,
  kHeaderServiceTags = 72,  // 72..74, sent with every service request
  // Run-time word kept in the save record; scripts pick message variants by it.
  kHeaderVariantSeed = 75,
  // Result of the last installer or online operation: 0 success or running, 1 failed.
  kHeaderTaskStatus = 76,
};
inline constexpr int32_t kHeaderMarkerCount = 6;
inline constexpr int32_t kScenarioMessageBlocks = 5;

// A region of the scenario area, at an offset from the scenario base (header word 48).
struct ScenarioRegion {
  int64_t Offset;
  int64_t Room;      // bytes it may use before the next region
  int32_t SizeWord;  // header word holding the stored size of a zipped block, or -1
};

inline constexpr ScenarioRegion kPlaceRecordsRegion{0, 756, -1};    // 21 records of 36 bytes
inline constexpr ScenarioRegion kMinus7Region{756, 40, -1};         // message source -7
inline constexpr ScenarioRegion kMinus6Region{796, 40, -1};         // message source -6
inline constexpr ScenarioRegion kAreaRecordsRegion{836, 3312, -1};  // 69 records of 48 bytes
inline constexpr ScenarioRegion kMinus4Region{4148, 276, -1};       // message source -4
inline constexpr ScenarioRegion kRequestScriptsRegion{4424, 1024, kHeaderRequestScriptsSize};
inline constexpr ScenarioRegion kRequestMessagesRegion{5448, 3072, kHeaderRequestMessagesSize};
inline constexpr ScenarioRegion kScenarioScriptsRegion{8520, 5120, kHeaderScenarioScriptsSize};
// The five scenario message blocks lie back to back here, sizes in words 43..47.
inline constexpr ScenarioRegion kScenarioMessagesRegion{13640, 20480, kHeaderScenarioMessagesSizes};
inline constexpr ScenarioRegion kRequestBoardRegion{34120, 3000, -1};  // 10 entries of 300
// The last downloaded ranking file: as long as the download, the rest of the image.
inline constexpr ScenarioRegion kRankingRegion{37120, 0, -1};

// All of them in order; the fixed part of the area ends where the ranking starts.
inline constexpr std::array<ScenarioRegion, 11> kScenarioRegions = {
    kPlaceRecordsRegion,     kMinus7Region,         kMinus6Region,          kAreaRecordsRegion,
    kMinus4Region,           kRequestScriptsRegion, kRequestMessagesRegion, kScenarioScriptsRegion,
    kScenarioMessagesRegion, kRequestBoardRegion,   kRankingRegion};
inline constexpr int64_t kScenarioFixedSize = kRankingRegion.Offset;

constexpr bool RegionsFollowEachOther() {
  for (size_t k = 0; k + 1 < kScenarioRegions.size(); ++k) {
    if (kScenarioRegions[k].Offset + kScenarioRegions[k].Room != kScenarioRegions[k + 1].Offset) {
      return false;
    }
  }
  return true;
}
static_assert(RegionsFollowEachOther(), "scenario regions must lie back to back");

}  // namespace vyr
