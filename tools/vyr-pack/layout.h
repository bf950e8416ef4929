// Fixed positions of the handset scratchpad image and of its container file, as the builder
// writes them. Kept here, apart from the game's own reader, on purpose.
#pragma once

#include <array>
#include <cstdint>

namespace pack {

constexpr int kFileHeaderSize = 64;  // little-endian length, then 60 bytes of 0xFF
constexpr int kHeaderWords = 75;     // persisted header words at image offset 0
constexpr int kSaveOffset = 300;     // save record
constexpr int kSaveWords = 437;
constexpr int kSegmentsOffset = 3544;  // the 37 data segments, back to back
constexpr int kSegmentCount = 37;
constexpr int kAuxOffset = 409600;  // auxiliary table
constexpr int kAuxWords = 255;
constexpr int kMinImageSize = kAuxOffset + kAuxWords * 4;

// Header words the builder computes from the content.
constexpr int kWordRequestScripts = 40;
constexpr int kWordRequestMessages = 41;
constexpr int kWordScenarioScripts = 42;
constexpr int kWordScenarioMessages = 43;  // 43..47
constexpr int kWordScenarioBase = 48;
constexpr int kWordDataPresent = 49;

// Segments stored as they are; every other segment is a ZIP block holding one data.dat.
constexpr std::array<int, 13> kRawSegments = {1, 3, 8, 12, 13, 16, 18, 20, 26, 28, 32, 34, 35};

constexpr bool IsRawSegment(int k) {
  for (int r : kRawSegments)
    if (r == k) return true;
  return false;
}

// Regions of the scenario area, relative to its base (header word 48).
struct AreaRegion {
  const char* name;  // key in the manifest
  int offset;
  int room;      // bytes available before the next region
  int sizeWord;  // header word holding the stored size, or -1 for fixed-size regions
  bool zipped;   // stored as a one-member data.dat ZIP block
};

constexpr std::array<AreaRegion, 9> kAreaRegions = {{
    {"places", 0, 756, -1, false},
    {"source_minus7", 756, 40, -1, false},
    {"source_minus6", 796, 40, -1, false},
    {"areas", 836, 3312, -1, false},
    {"source_minus4", 4148, 276, -1, false},
    {"request_scripts", 4424, 1024, 40, true},
    {"request_messages", 5448, 3072, 41, true},
    {"scenario_scripts", 8520, 5120, 42, true},
    {"request_board", 34120, 3000, -1, false},
}};
// The five scenario message blocks lie back to back from here, sizes in words 43..47.
constexpr int kScenarioMessagesOffset = 13640;
constexpr int kScenarioMessagesRoom = 20480;  // shared by the five message blocks
constexpr int kRankingOffset = 37120;         // last downloaded ranking file

}  // namespace pack
