// config.ini: the reading rules, writing it back, and keeping sections that are not ours.
#include <gtest/gtest.h>

#include "config/pc_settings.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr {
namespace {

// Each row feeds one text to a fresh record and compares the whole outcome: console output,
// fullscreen, scale and every key binding. Section and key names are case-sensitive, so [Display]
// and up=W change nothing, while values such as ENABLED and "keypad 5" match in any case.
TEST(ConfigFile, ReadingRules) {
  const auto defaults = PcSettingsRecord::DefaultKeyBindings();
  struct Case {
    const char* text;
    // Starting value, so a row can tell a flag that was cleared from one left alone: "y" turns 1
    // into 0, an empty value keeps 1.
    uint8_t fullscreenBefore;
    uint8_t fullscreen;
    // 0 is what a fresh record holds, so it marks rows where no scale was accepted. Accepted
    // numbers are limited to 1..8: -3 gives 1 and 12 gives 8. 2147483648 does not fit an int32_t
    // and is reported, while -2147483648 fits and becomes 1.
    int32_t scale;
    const char* message;  // expected on standard output, "" for none
    int binding;          // index of a binding the case changes, or -1
    uint16_t scancode;
  } cases[] = {
      {"[display]\r\nfullscreen=Yes\r\n", 0, 1, 0, "", -1, 0},
      {"[display]\nfullscreen=y", 1, 0, 0, "", -1, 0},
      {"[display]\nfullscreen=", 1, 1, 0, "", -1, 0},  // empty keeps what was there
      {"  [display]  \n\tfullscreen = ENABLED \v\n", 0, 1, 0, "", -1, 0},
      {"[display]\nscale=-3", 0, 0, 1, "", -1, 0},
      {"[display]\nscale=abc", 0, 0, 0, "Could not parse resolution scale: abc\n", -1, 0},
      {"[display]\nscale=2147483648", 0, 0, 0, "Could not parse resolution scale: 2147483648\n", -1,
       0},
      {"[display]\nscale=-", 0, 0, 0, "Could not parse resolution scale: -\n", -1, 0},
      {"[display]\nscale=+4", 0, 0, 0, "Could not parse resolution scale: +4\n", -1, 0},
      {"[display]\nscale=-2147483648", 0, 0, 1, "", -1, 0},
      {"[display]\nscale=2x", 0, 0, 2, "", -1, 0},
      {"[display]\nscale=12", 0, 0, 8, "", -1, 0},  // used as the largest scale
      {"[display] ; the window\nscale=4\n", 0, 0, 4, "", -1, 0},
      {"[Display]\nscale=3\nfullscreen=true", 0, 0, 0, "", -1, 0},
      {"scale=3\n[controls]\n[display", 0, 0, 0, "", -1, 0},  // outside any section
      {"[display]\n; scale=5\nscale 6\n", 0, 0, 0, "", -1, 0},
      {"[controls]\nUP=W", 0, 0, 0, "", 0, 26},
      {"[controls]\nup=W", 0, 0, 0, "", 0, 82},
      {"[controls]\nA = keypad 5 ", 0, 0, 0, "", 4, 93},
      {"[controls]\nB=NoSuchKey", 0, 0, 0, "", 5, 27},
      {"[controls]\nB=", 0, 0, 0, "", 5, 27},
      {"[controls]\nKP1=Keypad 2\nKP1=Keypad 3", 0, 0, 0, "", 11, 91},  // the last line wins
  };
  for (const auto& c : cases) {
    PcSettingsRecord settings;
    settings.Fullscreen = c.fullscreenBefore;
    // Capture has to start before the parse, which prints its complaint right away. The output is
    // compared whole, so a row with "" also proves that nothing was printed.
    testing::internal::CaptureStdout();
    ApplyConfigText(c.text, settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.text;
    EXPECT_EQ(settings.Fullscreen, c.fullscreen) << c.text;
    EXPECT_EQ(settings.Scale, c.scale) << c.text;
    auto expected = defaults;
    // Only the named slot may differ from the defaults, so a row also fails if its line disturbs
    // another binding.
    if (c.binding >= 0) expected[c.binding] = c.scancode;
    EXPECT_EQ(settings.KeyBindings, expected) << c.text;
  }
}

TEST(ConfigFile, GamepadSection) {
  PcSettingsRecord settings;
  // The names pick the same slots as in [controls]: KP1 is 11, so KP5 is 15. B=nonsense has no
  // entry in the expected values because an unknown button keeps the default.
  ApplyConfigText("[gamepad]\nA=x\nUP=none\nKP5=leftshoulder\nB=nonsense\n", settings);
  auto expected = PcSettingsRecord::DefaultGamepadBindings();
  expected[4] = 2;  // x
  // "none" is a real value that unbinds the slot, unlike an unknown name.
  expected[0] = kNoGamepadButton;
  expected[15] = 9;
  EXPECT_EQ(settings.GamepadBindings, expected);
  EXPECT_EQ(settings.KeyBindings, PcSettingsRecord::DefaultKeyBindings());
}

// Gives each test its own empty data folder. The data folder and PcSettings are global, so
// TearDown puts both back, or later tests in the process would see this test's values.
class ConfigFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::TempDir();
    SetDataDir(dir_);
  }
  void TearDown() override {
    SetDataDir(".");
    PcSettings = PcSettingsRecord{};
  }
  std::filesystem::path dir_;
};

TEST_F(ConfigFileOnDisk, SaveWritesTheFixedLayoutAndReadsBack) {
  PcSettingsRecord settings;
  settings.Scale = 5;
  settings.Fullscreen = 1;
  settings.KeyBindings[0] = 26;   // UP on W
  settings.KeyBindings[11] = 90;  // KP1 on keypad 2, shared with KP2
  settings.GamepadBindings[15] = 3;
  ASSERT_TRUE(SavePcSettings(settings));
  const std::string text = test::ReadFile(dir_ / "config.ini");
  // rfind with position 0 can match only at the very start, so this checks the beginning of the
  // file.
  EXPECT_EQ(
      text.rfind("[display]\r\nscale=5\r\nfullscreen=true\r\n[controls]\r\nUP=W\r\nDOWN=Down\r\n",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find("\r\nKP1=Keypad 2\r\nKP2=Keypad 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n[gamepad]\r\nUP=dpup\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "\r\nKP9=none");  // no line end after the last line
  size_t lineEnds = 0, crlf = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++lineEnds;
    if (i > 0 && text[i - 1] == '\r') ++crlf;
  }
  // 45 lines of display, handset controls and gamepad, and four of the screenshot and
  // fast-forward keys and the [play] section.
  EXPECT_EQ(lineEnds, 48u);
  EXPECT_EQ(crlf, lineEnds);

  // A value that is neither the default nor the saved 5, so the comparison passes only if loading
  // really replaces it.
  PcSettings.Scale = 7;
  LoadPcSettings();
  EXPECT_EQ(PcSettings, settings);

  // A missing file leaves the defaults.
  std::filesystem::remove(dir_ / "config.ini");
  // PcSettings still holds the loaded values here, so loading must reset them, not merely skip the
  // absent file.
  LoadPcSettings();
  EXPECT_EQ(PcSettings, PcSettingsRecord{});
}

TEST_F(ConfigFileOnDisk, OtherSectionsSurviveASave) {
  test::WriteFile(dir_ / "config.ini",
                  "; written by hand\n[online]\nserver = https://example.test/\n\n; note\n"
                  "[display]\nscale=2\nextra=1\n[controls]\nUP=W\n[Display]\nscale=9\n");
  PcSettingsRecord settings;
  settings.Scale = 4;
  ASSERT_TRUE(SavePcSettings(settings));
  const std::string text = test::ReadFile(dir_ / "config.ini");
  const auto ours = FormatConfigText(settings, "");
  // Kept sections follow ours with their line ends turned into CRLF. The comment above the first
  // section and the unknown extra=1 inside [display] are dropped, and [Display] survives because
  // its case makes it a foreign section.
  EXPECT_EQ(text, ours + "\r\n[online]\r\nserver = https://example.test/\r\n\r\n; note" +
                      "\r\n[Display]\r\nscale=9");
  // Saving again keeps the kept sections exactly once.
  ASSERT_TRUE(SavePcSettings(settings));
  EXPECT_EQ(test::ReadFile(dir_ / "config.ini"), text);
  EXPECT_EQ(ParseConfigText(text).Value("online", "server"), "https://example.test/");
}

TEST_F(ConfigFileOnDisk, FailedSaveLeavesTheOldFile) {
  test::WriteFile(dir_ / "config.ini", "[display]\nscale=2\n");
  std::filesystem::create_directory(dir_ / "config.ini.tmp");  // the temporary cannot be made
  PcSettingsRecord settings;
  settings.Scale = 6;
  EXPECT_FALSE(SavePcSettings(settings));
  // The old text must be intact, so the save may not touch config.ini before its temporary file
  // has been written.
  EXPECT_EQ(test::ReadFile(dir_ / "config.ini"), "[display]\nscale=2\n");
}

}  // namespace
}  // namespace vyr
