// Where files live. The player's files (Vyr.jar, Vyr.sp, Vyr/, config.ini, vyr.log) are in the
// data directory; the program's own files (font, music, effects) in the assets directory.
#pragma once

#include <filesystem>
#include <string_view>

namespace vyr {

void SetDataDir(const std::filesystem::path& dir);
void SetAssetsDir(const std::filesystem::path& dir);
const std::filesystem::path& DataDir();
const std::filesystem::path& AssetsDir();

inline std::filesystem::path DataPath(std::string_view name) {
  return DataDir() / name;
}
inline std::filesystem::path AssetPath(std::string_view name) {
  return AssetsDir() / name;
}

// Finds assets/ beside the executable, one level above it, or in the source tree the program
// was built from; returns an empty path when none holds the font.
std::filesystem::path LocateAssetsDir(const std::filesystem::path& executable);

}  // namespace vyr
