// Shared helpers for the tests: an offscreen renderer, temporary directories and running the
// game binary headless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/app.h"

namespace vyr::test {

// A fresh, empty directory under the build tree, named after the running test.
std::filesystem::path TempDir();

// Initialises SDL with the offscreen video driver and a software renderer, a screen texture at
// `scale` and the screen Graphics (and the canvases), as start-up does. Idempotent per scale.
AppContext& OffscreenApp(int32_t scale);

// RGBA bytes of the screen texture.
std::vector<uint8_t> ScreenPixels(AppContext& app, int32_t& width, int32_t& height);

struct RunResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};
// Runs the game binary with `args` and waits for it.
RunResult RunGame(const std::vector<std::string>& args);

// Runs the game headless on `data` for `turns` turns with the scripted keys `keys` (written to
// `data`/input.txt) and `extra` arguments such as a seed, and returns the state it dumped.
nlohmann::json RunScripted(const std::filesystem::path& data, int turns, const std::string& keys,
                           const std::vector<std::string>& extra = {});

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vyr::test
