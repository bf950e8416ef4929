// Fuzzes loading a scratchpad: the input as a whole Vyr.sp file, and the input spread over an
// image of the full size (its first 300 bytes as the header words, the rest from the segment
// area on), checked and then decoded into the data segments.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  {
    // The length field is made to agree, so the run does not log a warning per input.
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 64) {
      const uint32_t length = uint32_t(file.size() - 64);
      for (int i = 0; i < 4; ++i) file[size_t(i)] = uint8_t(length >> (8 * i));
    }
    std::vector<uint8_t> image;
    const auto refusal = ParseScratchpadFile("Vyr.sp", file, image);
    FUZZ_CHECK(!refusal || image.empty());
  }

  fuzz::ResetStoreKeepingImage(kMinImageSize + 4096);
  auto& image = Store.Scratchpad;
  const size_t head = std::min<size_t>(size, kSaveRecordOffset);
  std::copy(data, data + head, image.begin());
  const size_t rest = std::min(size - head, image.size() - kSegmentBase);
  std::copy(data + head, data + head + rest, image.begin() + kSegmentBase);
  if (CheckScratchpadLayout(image)) return 0;
  LoadHeader();
  TryLoadDataSegments();
  return 0;
}
