// Data and assets directories.
#include "runtime/paths.h"

#include <system_error>

namespace vyr {
namespace {
std::filesystem::path dataDir = ".";
std::filesystem::path assetsDir = "assets";
}  // namespace

void SetDataDir(const std::filesystem::path& dir) {
  dataDir = dir;
}
void SetAssetsDir(const std::filesystem::path& dir) {
  assetsDir = dir;
}
const std::filesystem::path& DataDir() {
  return dataDir;
}
const std::filesystem::path& AssetsDir() {
  return assetsDir;
}

std::filesystem::path LocateAssetsDir(const std::filesystem::path& executable) {
  std::error_code ec;
  const auto exeDir = std::filesystem::weakly_canonical(executable, ec).parent_path();
  const std::filesystem::path candidates[] = {exeDir / "assets", exeDir.parent_path() / "assets",
                                              exeDir.parent_path().parent_path() / "assets",
                                              std::filesystem::path(VYR_SOURCE_DIR) / "assets"};
  for (const auto& dir : candidates) {
    if (std::filesystem::is_directory(dir, ec)) return dir;
  }
  return {};
}

}  // namespace vyr
