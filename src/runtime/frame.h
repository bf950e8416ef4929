// Per-frame process values: the frame count and the millisecond clock sampled once a frame.
#pragma once

#include <cstdint>

namespace vyr {

struct FrameState {
  int32_t FrameCounter = 0;  // incremented once per frame after the present
  int64_t FrameTimeMs = 0;   // the clock in whole ms, sampled after the event pump
  int32_t LoopTurn = 0;      // main-loop turns begun so far (scripted input counts these)
};
extern FrameState Frame;

}  // namespace vyr
