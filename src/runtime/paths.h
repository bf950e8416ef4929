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

// Where player data should go when the chosen data directory cannot be written:
// $XDG_DATA_HOME/vyr, or ~/.local/share/vyr when that variable is unset or empty.
std::filesystem::path SuggestedDataDir();
// True when the program can create and replace files in `dir`.
bool IsWritableDir(const std::filesystem::path& dir);

// Finds assets/ beside the executable, one level above it, or in the source tree the program
// was built from; returns an empty path when none holds the font.
std::filesystem::path LocateAssetsDir(const std::filesystem::path& executable);

}  // namespace vyr
