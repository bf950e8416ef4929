// Event scripts in headless runs of the demo with a scenario bank of the test's own: the
// request's counter kept by the scripts survives a save through the terminal menu and a new
// start, and the message of a display-14 pause shows over its dark screen in the hub and in
// the field.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Stands in for the demo's opening bank: script 1 is the opening (run while the chapter marker
// is negative), script 10 My Room's arrival (arrival state 1).
constexpr const char* kBank = R"(
script 1
  show 14 60 5 0        # dark screen, "Home. The PC hums softly."
  msg 6 src=0 portrait=6
  end 0
script 10
  data 28 11 1 12       # the request's counter at 1: on to script 11
  data 31 0             # raise it
  msg 5 src=0 portrait=6
  end 0
script 11
  data 31 2 5           # set it to 5
  msg 6 src=0 portrait=6
  end 0
)";

// The demo with kBank in place of the opening's bank, continuing in `returnMode` with
// `marker` and My Room's arrival state 1.
fs::path Data(const fs::path& dir, int32_t marker, int32_t returnMode) {
  std::string error;
  const fs::path data = test::BuildDemoData(
      dir,
      [&](json& m) {
        test::WriteFile(dir / "content/scripts/test-bank.txt", kBank);
        json& banks = m["scenario"]["scenario_scripts"]["scripts"];
        for (json& file : banks)
          if (file == "scripts/opening.txt") file = "scripts/test-bank.txt";
        test::PutSave(m, 1, marker, returnMode);
        m["save"]["286"] = 1 << 24;  // place 0, person slot 3 (the arrival state)
      },
      error);
  EXPECT_FALSE(data.empty()) << error;
  return data;
}

int32_t SavedWord(const fs::path& data, int32_t word) {
  return test::FileWord(test::ReadFile(data / "Vyr.sp"),
                        size_t(kFileHeaderSize + kSaveRecordOffset + 4 * word));
}

struct Shades {
  int light = 0, dark = 0;
};
// Light and dark pixels of a captured frame in x0..x1 - 1, y0..y1 - 1.
Shades Count(const fs::path& png, int x0, int y0, int x1, int y1) {
  Shades s;
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return {-1, -1};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return {-1, -1};
  for (int y = y0; y < std::min(rgba->h, y1); ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = x0; x < std::min(rgba->w, x1); ++x) {
      const uint8_t* p = row + 4 * x;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++s.light;
      if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++s.dark;
    }
  }
  SDL_FreeSurface(rgba);
  return s;
}

TEST(ScriptRoad, TheRequestCounterSavedThroughTheMenuTakesTheJumpInTheNextRun) {
  const fs::path data = Data(test::TempDir(), 0, kModeLocationHub);
  ASSERT_FALSE(data.empty());
  // "START GAME": the arrival raises the counter. A on its message, START, "Save" and yes to
  // the three questions, A on "saved" and B back to the room.
  const std::string keys =
      "1 press A\n40 press A\n"
      "50 press START\n54 press UP\n56 press A\n86 press A\n116 press A\n146 press A\n"
      "176 press A\n186 press B\n";
  json state = test::RunScripted(data, 200, keys);
  ASSERT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["Script"]["number"], 10);
  EXPECT_EQ(state["RequestStep"], 1);
  EXPECT_EQ(SavedWord(data, 359), 1);

  // The next start's arrival finds the counter at 1 and jumps.
  state = test::RunScripted(data, 20, "1 press A\n");
  ASSERT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["Script"]["number"], 11);
  EXPECT_EQ(state["RequestStep"], 5);
  EXPECT_EQ(state["MessageLines"][0], "Maple Street. Cars pass");
}

TEST(ScriptRoad, TheMessageOfADarkPauseShowsInTheHubAndInTheField) {
  const fs::path dir = test::TempDir();
  for (int32_t mode : {kModeLocationHub, kModeField}) {
    SCOPED_TRACE(mode);
    const fs::path data = Data(dir / std::to_string(mode), -1, mode);
    ASSERT_FALSE(data.empty());
    const json state = test::RunScripted(
        data, 16, "1 press A\n",
        {"--scale", "1", "--capture", (data / "shots").string(), "--capture-frames", "15"});
    ASSERT_EQ(state["GameMode"], mode);
    ASSERT_EQ(state["Script"]["number"], 1);
    ASSERT_EQ(state["Script"]["pc"], 1);  // still in the pause
    EXPECT_EQ(state["MessageLines"][0], "Home. The PC hums softly.");
    EXPECT_GT(state["MessageWindow"]["shown"][0], 0);
    const fs::path png = data / "shots/frame-000015.png";
    // The dark screen above, the white window with black text below it.
    const Shades above = Count(png, 0, 0, 240, 100);
    EXPECT_EQ(above.light, 0);
    const Shades line = Count(png, 55, 191, 225, 206);
    EXPECT_GT(line.light, 170 * 15 / 2);
    EXPECT_GT(line.dark, 20);
  }
}

}  // namespace
}  // namespace vyr
