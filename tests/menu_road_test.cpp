// The terminal menu in headless runs of the demo: opened with START in the field, a folder
// edited and saved through the three questions; a second run's "START GAME" finds that folder;
// the top page's pointer beside each entry it chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "menu/menu_state.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// "START GAME" and the opening's messages: the room's icon menu from turn 150.
constexpr const char* kOpening =
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n";
// From the title into the field, as the demo's road goes: the opening, a talk, the jack-in.
const std::string kIntoTheField =
    std::string(kOpening) +
    "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n"
    "200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n";
// START opens the menu; ChipFolder, folder 1. Place 0 (a Reflect Guard) gives way to the pack's
// third row (a Frost Lance); place 1 to the pack's eighth row (the Ember Drake, a mega chip;
// the pack keeps its cursor, so five rows down). B twice back to the top.
constexpr const char* kEdit =
    "300 press START\n304 press A\n306 press A\n"
    "308 press A\n310 press DOWN\n312 press DOWN\n314 press A\n"
    "316 press DOWN\n318 press A\n"
    "320 press DOWN\n322 press DOWN\n324 press DOWN\n326 press DOWN\n328 press DOWN\n"
    "330 press A\n"
    "334 press B\n336 press B\n";
// UP to "Save" and yes to the three questions, each A once its message has typed out; A on
// "saved" and B back to the field.
constexpr const char* kSave =
    "340 press UP\n342 press A\n370 press A\n400 press A\n430 press A\n460 press A\n"
    "470 press B\n";

class MenuRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    data_ = new std::filesystem::path(test::BuildDemoData(
        test::TempDir(), [](json&) {}, error));
    ASSERT_FALSE(data_->empty()) << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  static json Run(int turns, const std::string& keys, const std::vector<std::string>& extra = {}) {
    return test::RunScripted(*data_, turns, keys, extra);
  }
  static std::map<int, json> Run(const std::vector<int>& turns, const std::string& keys) {
    return test::RunScriptedTo(*data_, turns, keys);
  }

  // Save-record word `word` of folder entries as the file holds it (two entries a word, the
  // first in the low half).
  static int32_t SavedWord(int32_t word) {
    return test::FileWord(test::ReadFile(*data_ / "Vyr.sp"),
                          size_t(kFileHeaderSize + kSaveRecordOffset + 4 * word));
  }

  static std::filesystem::path* data_;
};
std::filesystem::path* MenuRoad::data_ = nullptr;

TEST_F(MenuRoad, AFolderEditedAndSavedInTheFieldIsLoadedByTheNextStart) {
  constexpr int32_t kFolderWord = 28;  // places 0 and 1 of folder 0
  // The menu opened (302) and the folder edited (338) in one run, which saves nothing.
  const auto edited = Run({302, 338}, kIntoTheField + kEdit);
  json state = edited.at(302);
  ASSERT_EQ(state["GameMode"], kModeTerminal);
  EXPECT_EQ(state["ReturnMode"], kModeField);
  EXPECT_EQ(state["MenuPage"], kPageTop);
  EXPECT_EQ(state["MenuSubState"], kDialogNone);
  ASSERT_EQ(state["Folders"][0]["Entries"][0], 477);  // Reflect Guard, then a Stone Drop
  // The demo's pack: Spark Bolt, its second code, Frost Lance, ..., the megas and gigas.
  EXPECT_EQ(state["Pack"][2], json({7, 2}));
  EXPECT_EQ(state["Pack"][7], json({441, 2}));
  EXPECT_EQ(SavedWord(kFolderWord), 477 | 152 << 16);

  state = edited.at(338);
  ASSERT_EQ(state["GameMode"], kModeTerminal);
  EXPECT_EQ(state["MenuPage"], kPageTop);
  EXPECT_EQ(state["Folders"][0]["Entries"][0], 7);
  EXPECT_EQ(state["Folders"][0]["Entries"][1], 441);
  EXPECT_EQ(state["Folders"][0]["MegaCount"], 1);
  // The two chips that gave way went back to the pack.
  EXPECT_TRUE(std::count(state["Pack"].begin(), state["Pack"].end(), json({152, 1})));
  EXPECT_TRUE(std::count(state["Pack"].begin(), state["Pack"].end(), json({477, 1})));
  EXPECT_EQ(state["LibrarySeen"][1], 1);               // the mega chip is in the library
  EXPECT_EQ(SavedWord(kFolderWord), 477 | 152 << 16);  // nothing saved yet

  state = Run(480, kIntoTheField + kEdit + kSave);
  EXPECT_EQ(state["GameMode"], kModeField);
  EXPECT_EQ(SavedWord(kFolderWord), 7 | 441 << 16);
  EXPECT_EQ(SavedWord(16), kModeField);  // the scene the menu was opened from

  // The next start continues in the field with the saved folder and pack.
  state = Run(40, "1 press A\n");
  EXPECT_EQ(state["GameMode"], kModeField);
  EXPECT_EQ(state["Folders"][0]["Entries"][0], 7);
  EXPECT_EQ(state["Folders"][0]["Entries"][1], 441);
  EXPECT_EQ(state["Folders"][0]["MegaCount"], 1);
  EXPECT_TRUE(std::count(state["Pack"].begin(), state["Pack"].end(), json({477, 1})));
}

// A captured frame's pixels as 0xRRGGBB.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

Picture LoadPicture(const std::filesystem::path& png) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return p;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return p;
  p.w = rgba->w;
  p.h = rgba->h;
  for (int y = 0; y < p.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
    for (int x = 0; x < p.w; ++x) {
      const uint8_t* c = row + 4 * x;
      p.px.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    }
  }
  SDL_FreeSurface(rgba);
  return p;
}

// The top page's entries are one bar each, the chosen one in its own colour; the pointer left
// of them must point at that bar wherever the cursor is, the last entry included.
TEST_F(MenuRoad, TheTopPagePointerStaysBesideTheChosenEntry) {
  // START in the room opens the menu; then DOWN to each entry in turn.
  std::string keys = std::string(kOpening) + "160 press START\n";
  std::string turns = "165";
  for (int entry = 1; entry < kMenuEntryCount; ++entry) {
    keys += fmt::format("{} press DOWN\n", 164 + 2 * entry);
    turns += fmt::format(",{}", 165 + 2 * entry);
  }
  const auto shots = test::TempDir() / "shots";
  const json state =
      Run(176, keys, {"--scale", "1", "--capture", shots.string(), "--capture-frames", turns});
  ASSERT_EQ(state["GameMode"], kModeTerminal);
  ASSERT_EQ(state["Menu"]["TopCursor"], kMenuEntryCount - 1);
  for (int entry = 0; entry < kMenuEntryCount; ++entry) {
    SCOPED_TRACE(fmt::format("entry {}", entry));
    const Picture p = LoadPicture(shots / fmt::format("frame-{:06}.png", 165 + 2 * entry));
    ASSERT_EQ(p.w, 240);
    // Down the right part of the bars, past the labels: the backdrop above them, then the
    // bars; the chosen one's colour is the one that only one bar has.
    constexpr int kBarX = 110, kPointerLeft = 2, kPointerRight = 19, kBelowTitle = 18;
    const uint32_t backdrop = p.at(kBarX, 10);
    std::map<uint32_t, int> rowsOf;
    for (int y = 0; y < 160; ++y) ++rowsOf[p.at(kBarX, y)];
    uint32_t panel = 0;
    for (const auto& [colour, rows] : rowsOf) {
      if (colour != backdrop && (panel == 0 || rows > rowsOf[panel])) panel = colour;
    }
    int barTop = -1, barBottom = -1;
    for (int y = 0; y < 160; ++y) {
      const uint32_t c = p.at(kBarX, y);
      if (c == backdrop || c == panel) continue;
      if (barTop < 0) barTop = y;
      barBottom = y;
    }
    ASSERT_GE(barTop, 0) << "no chosen entry";
    EXPECT_EQ(barBottom - barTop + 1, 18);
    // The pointer: whatever is not backdrop left of the bars.
    int pointerTop = -1, pointerBottom = -1;
    for (int y = kBelowTitle; y < 160; ++y) {
      for (int x = kPointerLeft; x <= kPointerRight; ++x) {
        if (p.at(x, y) == backdrop) continue;
        if (pointerTop < 0) pointerTop = y;
        pointerBottom = y;
      }
    }
    ASSERT_GE(pointerTop, 0) << "no pointer";
    EXPECT_GE(pointerTop, barTop);
    EXPECT_LE(pointerBottom, barBottom);
  }
}

}  // namespace
}  // namespace vyr
