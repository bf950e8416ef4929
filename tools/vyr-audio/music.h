// The eleven music pieces, composed for this project and rendered by the synthesiser.
#pragma once

#include <string>

#include "synth.h"

namespace vyr_audio {

inline constexpr int kPieceCount = 11;

// Renders piece `n` (0..10). On a malformed score returns an empty buffer and a message.
Buffer RenderPiece(int n, std::string& error);
const char* PieceName(int n);

}  // namespace vyr_audio
