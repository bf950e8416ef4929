// Fuzzes the sprite data from the scratchpad: the input as a sheet table block (every table
// read back must be whole and bounded) and as both image packs.
#include <cstdlib>
#include <span>

#include "fuzz_input.h"
#include "runtime/sprites.h"
#include "runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  const std::span<const uint8_t> bytes(data, size);
  LoadSheetTables(bytes);
  size_t records = 0;
  for (int s = 0; s < kFrameSheetCount; ++s) {
    const size_t n = Sheets.FrameX[s].size();
    for (auto* t :
         {&Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH, &Sheets.FrameDX, &Sheets.FrameDY}) {
      FUZZ_CHECK((*t)[s].size() == n);
    }
    records += n * 24;
  }
  for (int s = 0; s < kAnimSheetCount; ++s) {
    for (int32_t a = 0; a < AnimationCount(s); ++a) {
      const auto& frames = Sheets.AnimFrame[s][a];
      FUZZ_CHECK(frames.size() >= 2 && frames[frames.size() - 2] == kAnimEnd);
      FUZZ_CHECK(AnimationStep(s, a, int32_t(frames.size())).frame == kAnimEnd);
      records += (frames.size() - 2) * 12;
    }
  }
  // Nothing is made up: every record came from the block.
  FUZZ_CHECK(records <= size);
  LoadImagePackA(bytes);
  LoadImagePackB(bytes);
  return 0;
}
