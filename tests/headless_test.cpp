// The game binary's headless options: frame limit, scripted keys, capture and state dump.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

nlohmann::json Dump(const std::filesystem::path& path) {
  return nlohmann::json::parse(test::ReadFile(path));
}

TEST(Headless, FramesEndWithStatusZeroAndDumpState) {
  const auto dir = test::TempDir();
  const auto r = test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw",
                                "--frames", "5", "--dump-state", (dir / "s.json").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto state = Dump(dir / "s.json");
  EXPECT_EQ(state["FrameCounter"], 5);
  EXPECT_EQ(state["Scale"], 1);
  EXPECT_EQ(state["GameMode"], -2);
  const auto log = test::ReadFile(dir / "vyr.log");
  EXPECT_NE(log.find("vyr "), std::string::npos);
}

TEST(Headless, VirtualClockAdvancesOneSlotPerTurn) {
  const auto dir = test::TempDir();
  // One run, its state dumped after each of the turns looked at.
  const auto r =
      test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw", "--frames",
                     "8", "--dump-state", (dir / "s.json").string(), "--dump-turns", "1,2,3,8"});
  ASSERT_EQ(r.status, 0) << r.output;
  auto frameTimeMs = [&](int frames) {
    return Dump(dir / ("s-" + std::to_string(frames) + ".json"))["FrameTimeMs"].get<int64_t>();
  };
  // The dump holds the clock of the last turn, read in whole milliseconds; each turn before it
  // waited to the end of its 62.5 ms slot and no longer.
  const int64_t firstNs = frameTimeMs(1) * 1'000'000;
  for (int frames : {2, 3, 8}) {
    EXPECT_EQ(frameTimeMs(frames), (firstNs + (frames - 1) * 62'500'000) / 1'000'000)
        << frames << " turns";
  }
}

TEST(Headless, ScriptedKeysReachKeyEventAndHeldKeys) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "keys.txt", "# test\n1 press B\n2 hold DOWN 3\n");
  // The draw scene needs no game files and leaves the keys to the test. One run, its state
  // dumped after each of the turns looked at.
  const auto r =
      test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw", "--input",
                     (dir / "keys.txt").string(), "--frames", "6", "--dump-state",
                     (dir / "s.json").string(), "--dump-turns", "1,2,4,6"});
  ASSERT_EQ(r.status, 0) << r.output;
  auto run = [&](int frames) { return Dump(dir / ("s-" + std::to_string(frames) + ".json")); };
  EXPECT_EQ(run(1)["KeyEvent"], 0);
  EXPECT_EQ(run(2)["KeyEvent"], 0x02);
  const auto held = run(4);
  EXPECT_EQ(held["KeyEvent"], 0x80);
  EXPECT_EQ(held["HeldKeys"], 0x80);
  EXPECT_EQ(run(6)["HeldKeys"], 0);  // released after three turns
}

TEST(Headless, MalformedInputScriptStops) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "keys.txt", "1 press A\n2 jump A\n");
  const auto r = test::RunGame({"--headless", "--data-dir", dir.string(), "--input",
                                (dir / "keys.txt").string(), "--frames", "3"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST(Headless, CaptureWritesTheScreen) {
  const auto dir = test::TempDir();
  const auto shots = dir / "shots";
  const auto r =
      test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw", "--scale",
                     "2", "--frames", "3", "--capture", shots.string(), "--capture-frames", "0,2"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(shots / "frame-000000.png"));
  EXPECT_FALSE(std::filesystem::exists(shots / "frame-000001.png"));
  SDL_Surface* png = IMG_Load((shots / "frame-000002.png").string().c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 480);
  EXPECT_EQ(png->h, 480);
  // The test scene clears to 0xFF302010 and then draws; its corner (0, 0) is covered by the
  // canvas strip 0, whose colour at frame 2 is green (0 * 16 + 2) and red 0.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0);
  const auto* p = static_cast<const uint8_t*>(rgba->pixels);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[3], 255);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

// The tests' long roads check several turns of one run; each of those states must be the one a
// run ending at that turn leaves, down to the last field, keys and the random source included.
TEST(Headless, StatesDumpedAlongARunMatchTheRunsThatEndThere) {
  const auto dir = test::TempDir();
  std::string error;
  const auto road = test::BuildDemoData(dir / "road", nullptr, error);
  ASSERT_FALSE(road.empty()) << error;
  const auto single = test::BuildDemoData(dir / "single", nullptr, error);
  ASSERT_FALSE(single.empty()) << error;
  // The first start draws the installation's service numbers from the system; both folders
  // start from the save that start left.
  ASSERT_EQ(test::RunGame({"--headless", "--data-dir", road.string(), "--frames", "1"}).status, 0);
  const std::string installed = test::ReadFile(road / "Vyr.sp");
  const std::string keys = "1 press A\n30 press A\n42 hold DOWN 5\n60 press A\n";
  const std::vector<std::string> seed = {"--seed", "5"};
  const auto states = test::RunScriptedTo(road, {12, 45, 70}, keys, seed);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states.at(12)["FrameCounter"], 12);
  EXPECT_EQ(states.at(70)["FrameCounter"], 70);
  for (const int turns : {12, 45}) {
    SCOPED_TRACE(turns);
    test::WriteFile(single / "Vyr.sp", installed);  // a run may save; each starts from the same
    const nlohmann::json alone = test::RunScripted(single, turns, keys, seed);
    EXPECT_EQ(nlohmann::json::diff(states.at(turns), alone), nlohmann::json::array());
  }
}

TEST(Headless, BadOptionsAreRefused) {
  EXPECT_EQ(test::RunGame({"--scale", "0"}).status, 2);
  EXPECT_EQ(test::RunGame({"--frobnicate"}).status, 2);
  EXPECT_EQ(test::RunGame({"--dump-turns", "3,x", "--dump-state", "s.json"}).status, 2);
  EXPECT_EQ(test::RunGame({"--dump-turns", "3"}).status, 2);  // no file to name the dumps
  const auto help = test::RunGame({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace vyr
