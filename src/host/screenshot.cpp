// Screenshots named by the local date and time, never overwriting an earlier one.
#include "host/screenshot.h"

#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "host/capture.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {

std::string ScreenshotName(const std::tm& when, int sequence) {
  std::string name =
      fmt::format("vyr-{:04}-{:02}-{:02}-{:02}-{:02}-{:02}", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  if (sequence > 1) name += fmt::format("-{}", sequence);
  return name + ".png";
}

std::filesystem::path TakeScreenshot(AppContext& app) {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> pixels = ReadScreenPixels(app, w, h);
  if (pixels.empty()) return {};
  const auto dir = DataPath("screenshots");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    LogError("Could not create {} for the screenshot: {}", dir.string(), ec.message());
    return {};
  }
  // Wall-clock time, also in headless runs: the name is for the player, not the game.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  std::filesystem::path path;
  for (int sequence = 1;; ++sequence) {
    path = dir / ScreenshotName(local, sequence);
    if (!std::filesystem::exists(path, ec)) break;
  }
  if (!WritePngFile(pixels, w, h, path)) return {};
  LogInfo("Screenshot saved to {}", path.string());
  return path;
}

}  // namespace vyr
