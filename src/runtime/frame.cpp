// Per-frame process values.
#include "runtime/frame.h"

namespace vyr {

FrameState Frame;

}  // namespace vyr
