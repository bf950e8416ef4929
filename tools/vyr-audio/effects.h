// The nineteen sound effects, each a short sound built from the synthesiser's voices.
#pragma once

#include "synth.h"

namespace vyr_audio {

inline constexpr int kEffectCount = 19;

Buffer RenderEffect(int n);
const char* EffectName(int n);

}  // namespace vyr_audio
