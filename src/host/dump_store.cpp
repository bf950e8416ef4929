// State dump: the scratchpad store.
#include <vector>

#include "host/state_dump_parts.h"
#include "resources/scratchpad.h"

namespace vyr {

void DumpStore(nlohmann::json& j) {
  j["ScratchpadSize"] = Store.Scratchpad.size();
  j["ScratchpadHeader"] = Store.ScratchpadHeader;
  std::vector<int32_t> saveRecord;
  if (Store.Scratchpad.size() >= size_t(kSaveRecordOffset + 4 * kSaveRecordWords)) {
    for (int32_t w = 0; w < kSaveRecordWords; ++w) {
      saveRecord.push_back(ReadWordBE(kSaveRecordOffset + 4 * w));
    }
  }
  j["SaveRecord"] = saveRecord;
  std::vector<size_t> segmentSizes;
  for (const auto& segment : Store.DataSegments) segmentSizes.push_back(segment.size());
  j["SegmentSizes"] = segmentSizes;  // decoded sizes; the stored ones are header words 0..36
  j["TaskStatus"] = TaskStatus();
}

}  // namespace vyr
