// `vyr-pack rank`: the twelve monthly ranking battle files of a content folder, written into the
// data folder of the stand-in ranking service.
#pragma once

#include <filesystem>

namespace pack {

// Reads SOURCE_DIR/rank/ranking.json and writes OUT_DIR/rank/1.dat .. 12.dat (240 bytes each).
// Returns the number of files written; throws with KEY: message on the first fault.
int WriteRankFiles(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir);

}  // namespace pack
