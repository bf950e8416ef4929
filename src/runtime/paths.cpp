// Data and assets directories.
#include "runtime/paths.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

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

std::filesystem::path SuggestedDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "vyr";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "~") / ".local/share/vyr";
}

bool IsWritableDir(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path LocateAssetsDir(const std::filesystem::path& executable) {
  std::error_code ec;
  const auto exeDir = std::filesystem::weakly_canonical(executable, ec).parent_path();
  // Beside the program (a build tree, an unpacked folder), then the installed layout relative
  // to the program (a prefix moved or staged with DESTDIR), then the install prefix, then the
  // source tree the program was built from.
  const std::filesystem::path candidates[] = {exeDir / "assets",
                                              exeDir.parent_path() / "assets",
                                              exeDir.parent_path().parent_path() / "assets",
                                              exeDir.parent_path() / VYR_INSTALL_DATA_SUBDIR,
                                              std::filesystem::path(VYR_INSTALL_ASSETS_DIR),
                                              std::filesystem::path(VYR_SOURCE_DIR) / "assets"};
  for (const auto& dir : candidates) {
    if (std::filesystem::is_directory(dir, ec)) return dir;
  }
  return {};
}

}  // namespace vyr
