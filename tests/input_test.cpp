// Key mapping and the input script format.
#include <gtest/gtest.h>

#include "config/pc_settings.h"
#include "runtime/input.h"
#include "runtime/keys.h"

namespace vyr {
namespace {

// Looks scancodes up in a binding table and parses input script text into ScriptedKey entries. The
// mapping tests edit a copy of the default bindings, where the later of two entries with the same
// scancode decides the key code. The script tests get their entries through the vector they pass
// in and the error as the returned string, which is empty on success.
TEST(KeyMapping, DefaultBindings) {
  const auto bindings = PcSettingsRecord::DefaultKeyBindings();
  struct Case {
    uint16_t scancode;
    uint32_t code;
  } cases[] = {
      {82, KEY_UP},  {81, KEY_DOWN}, {29, KEY_A},   {27, KEY_B}, {4, KEY_L}, {22, KEY_R},
      {98, KEY_KP0}, {89, 0x800},    {97, 0x80000}, {58, 0},     {44, 0},  // F1 and an unbound key
                                                                           // report nothing
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodeForScancode(bindings, c.scancode), c.code);
  EXPECT_EQ(KEY_L, 0x200u);  // L has the higher bit
  EXPECT_EQ(KEY_R, 0x100u);
}

TEST(KeyMapping, LaterBindingWins) {
  auto bindings = PcSettingsRecord::DefaultKeyBindings();
  bindings[4] = 82;  // A on the Up arrow, after UP in table order
  EXPECT_EQ(KeyCodeForScancode(bindings, 82), KEY_A);
  bindings[4] = 29;
  bindings[15] = 82;  // KP5 even later
  EXPECT_EQ(KeyCodeForScancode(bindings, 82), KeypadCode(5));
}

TEST(InputScript, ParsesPressAndHold) {
  std::vector<ScriptedKey> keys;
  const std::string text =
      "# walk down, then confirm\n"
      "\n"
      "5 hold DOWN 3\n"
      "2 press A\n"
      "  7 press F1\n";
  ASSERT_EQ(ParseInputScript(text, keys), "");
  ASSERT_EQ(keys.size(), 3u);
  // The hold at turn 5 stands first in the text, so plain file order would give 5 here.
  EXPECT_EQ(keys[0].turn, 2);  // sorted by turn
  EXPECT_EQ(keys[0].bindingIndex, 4);
  EXPECT_EQ(keys[1].count, 3);
  EXPECT_EQ(keys[1].bindingIndex, 1);
  // F1 has no binding, so the entry has index -1 and is identified by its raw scancode.
  EXPECT_EQ(keys[2].bindingIndex, -1);
  EXPECT_EQ(keys[2].scancode, 58);
}

TEST(InputScript, MalformedLinesAreNamed) {
  const char* bad[] = {"x press A",  "1 push A",        "1 press",    "1 hold A",
                       "1 hold A 0", "1 press A extra", "-1 press A", "1 press NoSuchKey"};
  for (const char* line : bad) {
    std::vector<ScriptedKey> keys;
    const std::string error = ParseInputScript(std::string("0 press A\n") + line + "\n", keys);
    EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
  }
}

}  // namespace
}  // namespace vyr
