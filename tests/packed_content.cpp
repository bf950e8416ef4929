// Building and loading builder-made game data for the tests.
#include "packed_content.h"

#include <cstdio>
#include <sys/wait.h>

#include "host/reset_state.h"
#include "resources/game_state.h"
#include "resources/archive.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/resource_index.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr::test {

int RunVyrPack(const std::string& args, std::string& output) {
  const std::string command =
      std::string("'") + VYR_TOOLS_DIR "/vyr-pack/vyr-pack' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LoadPackedContent(const nlohmann::json& manifest, const std::filesystem::path& dir) {
  const auto source = dir / "content";
  const auto out = dir / "out";
  std::filesystem::create_directories(source);
  WriteFile(source / "pack.json", manifest.dump(2));
  std::string output;
  if (RunVyrPack("build '" + source.string() + "' --out '" + out.string() + "' --quiet", output) !=
      0) {
    return "vyr-pack failed: " + output;
  }
  ResetAllState();
  SetDataDir(out);
  if (auto error = ReadScratchpadFile(out / "Vyr.sp", Store.Scratchpad)) return error->logLine;
  LoadHeader();
  if (auto error = TryLoadDataSegments()) return error->logLine;
  if (auto error = ExtractArchive(out / "Vyr.jar", out / "Vyr")) return error->logLine;
  if (auto error = TryBuildResourceIndex(out / "Vyr")) return error->logLine;
  return {};
}

}  // namespace vyr::test
