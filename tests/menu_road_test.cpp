// The terminal menu in headless runs of the demo: opened with START in the field, a folder
// edited and saved through the three questions; a second run's "START GAME" finds that folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "menu/menu_state.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// From the title into the field, as the demo's road goes: the opening, a talk, the jack-in.
constexpr const char* kIntoTheField =
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n"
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

  static json Run(int turns, const std::string& keys) {
    return test::RunScripted(*data_, turns, keys);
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
  const auto edited = Run({302, 338}, std::string(kIntoTheField) + kEdit);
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

  state = Run(480, std::string(kIntoTheField) + kEdit + kSave);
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

}  // namespace
}  // namespace vyr
