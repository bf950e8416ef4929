// Captured frames of the title, the settings overlay over it and the built-in drawing scenes,
// at scales 1, 2, 3, 4 and 8, compared pixel for pixel with frames recorded from the drawing
// code that rendered every primitive straight at window resolution. The references are
// digests of the frames' RGBA bytes (tests/frame_references.txt): any changed pixel, in
// colour or alpha, changes the digest.
//
// To record them again (only when a picture is meant to change), run this test with
// VYR_RECORD_FRAMES=1; it then writes the file instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "boot_content.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

const fs::path kReferenceFile = fs::path(VYR_SOURCE_DIR) / "tests/frame_references.txt";
constexpr int32_t kScales[] = {1, 2, 3, 4, 8};

struct SceneRun {
  const char* name;
  bool gameData;       // the title needs the demo data; the built-in scenes need none
  const char* script;  // scripted input, or "" for none
  const char* turns;   // the turns captured
  int frames;
};

// The title with the F1 hint (turn 2) and without (turn 40); the overlay opened on turn 3
// over the title and captured as the window shows it; the built-in scenes on two turns.
const SceneRun kRuns[] = {
    {"title", true, "", "2,40", 41}, {"overlay", true, "3 press F1\n", "2,4,6", 7},
    {"draw", false, "", "0,3", 4},   {"sprites", false, "", "0,3", 4},
    {"text", false, "", "0,3", 4},
};

// FNV-1a over the frame's RGBA bytes, with its size.
uint64_t FrameDigest(const fs::path& png, int& w, int& h) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return 0;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return 0;
  w = rgba->w;
  h = rgba->h;
  uint64_t digest = 0xcbf29ce484222325ull;
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
    for (int i = 0; i < w * 4; ++i) digest = (digest ^ row[i]) * 0x100000001b3ull;
  }
  SDL_FreeSurface(rgba);
  return digest;
}

// "scene scale turn" -> "WxH digest"
std::map<std::string, std::string> ReadReferences() {
  std::map<std::string, std::string> refs;
  std::ifstream in(kReferenceFile);
  std::string scene, size, digest;
  int scale = 0, turn = 0;
  while (in >> scene >> scale >> turn >> size >> digest) {
    refs[fmt::format("{} {} {}", scene, scale, turn)] = size + " " + digest;
  }
  return refs;
}

class FrameIdentity : public ::testing::TestWithParam<SceneRun> {};

TEST_P(FrameIdentity, CapturedFramesMatchTheReferences) {
  const SceneRun& run = GetParam();
  const bool record = std::getenv("VYR_RECORD_FRAMES") != nullptr;
  const auto dir = test::TempDir();
  fs::path data = dir;
  if (run.gameData) {
    std::string error;
    data = test::BuildDemoData(dir, {}, error);
    ASSERT_FALSE(data.empty()) << error;
  }
  const auto refs = ReadReferences();
  std::ostringstream recorded;
  int compared = 0;
  for (int32_t scale : kScales) {
    const fs::path shots = dir / fmt::format("shots-{}", scale);
    // Each run starts as a first launch would: no overlay window state from the last one.
    std::error_code ec;
    fs::remove(data / "imgui.ini", ec);
    std::vector<std::string> args = {"--headless",
                                     "--data-dir",
                                     data.string(),
                                     "--scale",
                                     std::to_string(scale),
                                     "--frames",
                                     std::to_string(run.frames),
                                     "--capture",
                                     shots.string(),
                                     "--capture-frames",
                                     run.turns};
    if (!run.gameData) args.insert(args.end(), {"--test-scene", run.name});
    if (*run.script) {
      test::WriteFile(dir / "input.txt", run.script);
      args.insert(args.end(), {"--input", (dir / "input.txt").string()});
    }
    const auto result = test::RunGame(args);
    ASSERT_EQ(result.status, 0) << result.output;
    std::istringstream turns(run.turns);
    std::string turn;
    while (std::getline(turns, turn, ',')) {
      const fs::path png = shots / fmt::format("frame-{:06}.png", std::stoi(turn));
      int w = 0, h = 0;
      const uint64_t digest = FrameDigest(png, w, h);
      ASSERT_NE(digest, 0u) << "no frame " << png;
      const std::string key = fmt::format("{} {} {}", run.name, scale, turn);
      const std::string got = fmt::format("{}x{} {:016x}", w, h, digest);
      if (record) {
        recorded << key << " " << got << "\n";
        continue;
      }
      const auto it = refs.find(key);
      ASSERT_NE(it, refs.end()) << "no reference for " << key;
      EXPECT_EQ(got, it->second) << key << " differs; the frame is " << png;
      ++compared;
    }
  }
  if (record) {
    // Each scene replaces its own lines.
    std::map<std::string, std::string> all = refs;
    std::istringstream lines(recorded.str());
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string scene, scale, turn, size, digest;
      words >> scene >> scale >> turn >> size >> digest;
      all[scene + " " + scale + " " + turn] = size + " " + digest;
    }
    std::ofstream out(kReferenceFile, std::ios::trunc);
    for (const auto& [key, value] : all) out << key << " " << value << "\n";
    GTEST_SKIP() << "recorded " << run.name;
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameIdentity, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyr
