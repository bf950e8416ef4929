// The game binary with handset files: unpacking on first launch, the stored data in the state
// dump, and the refusal of files it cannot use (status 1, a message, nothing written).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "handset_files.h"
#include "test_support.h"
#include "runtime/byte_order.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;

// Runs the game binary for one headless frame in a temporary folder and judges it by exit status,
// output and the files it leaves. The state dump goes into that same folder, which is why Written
// leaves it out. One test builds its files with the pack tool and compares the dump with words
// read straight from the save; the others assemble small files in memory and spoil or omit one
// part. Launches within a test share the folder, so a later one starts from what the earlier one
// left.
test::RunResult Launch(const fs::path& dir) {
  return test::RunGame({"--headless", "--data-dir", dir.string(), "--frames", "1", "--dump-state",
                        (dir / "state.json").string()});
}

// Everything in `dir` except the log, the dump and the settings file.
std::set<std::string> Written(const fs::path& dir) {
  // Only top-level names are collected, so a whole unpacked tree counts as the one name "Vyr". The
  // set makes directory order irrelevant.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "vyr.log" && name != "state.json" && name != "config.ini") names.insert(name);
  }
  return names;
}

// The offset counts bytes and must leave four of them in the file, as nothing checks it here.
// Header word w lies at 64 + 4 * w, so word 53 is at 276, where the bytes 00 00 00 02 give 2.
int32_t WordAt(const std::string& file, size_t offset) {
  return int32_t(ReadBE32(reinterpret_cast<const uint8_t*>(file.data()) + offset));
}

TEST(Startup, BuilderMadeFilesAreUnpackedAndLoaded) {
  const fs::path tool = fs::path(VYR_TOOLS_DIR) / "vyr-pack/vyr-pack";
  if (!fs::exists(tool)) GTEST_SKIP() << "vyr-pack is not built";
  const auto dir = test::TempDir();
  test::WriteTreeFile(dir / "src/pack.json", R"({
    "header": {"52": 1, "53": 2, "70": 1, "71": 12345},
    "save": {"0": 7, "436": -3},
    "aux": {"100": 1},
    "segments": {"1": {"hex": "01 02 03"}, "5": {"text": "five"}, "21": {"words": [1, 2, 3]}},
    "scenario": {"scenario_scripts": {"text": "scripts"}},
    "jar": [{"path": "data/new/sys_mes2.dat", "text": "messages"},
            {"path": "data/quest/quest.dat", "hex": ""}]
  })");
  const auto out = dir / "data";
  const std::string build = "'" + tool.string() + "' build '" + (dir / "src").string() +
                            "' --out '" + out.string() + "' --quiet";
  ASSERT_EQ(std::system(build.c_str()), 0);
  // Read before the launch, because the comparisons below need the file as the builder made it.
  const std::string sp = test::ReadFile(out / "Vyr.sp");

  const auto r = Launch(out);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(test::ReadFile(out / "Vyr/data/new/sys_mes2.dat"), "messages");
  const auto state = nlohmann::json::parse(test::ReadFile(out / "state.json"));
  const auto& header = state["ScratchpadHeader"];
  ASSERT_EQ(header.size(), 77u);
  // Word 52 is 1 in the file because the boot sets it so.
  // Words 72..74 were 0: the first start gives the installation its own service numbers.
  for (size_t w = 0; w < 75; ++w) {
    if (w >= 72) {
      // The file read before the launch must hold 0 here, or a nonzero word in the dump would not
      // show that the start made it.
      EXPECT_EQ(WordAt(sp, 64 + 4 * w), 0);
      EXPECT_NE(header[w], 0) << "word " << w;
    } else {
      EXPECT_EQ(header[w], WordAt(sp, 64 + 4 * w)) << "word " << w;
    }
  }
  EXPECT_EQ(header[53], 2);
  EXPECT_EQ(header[71], 12345);
  EXPECT_EQ(header[1], 3);  // raw segment: stored as it is
  const auto& sizes = state["SegmentSizes"];
  ASSERT_EQ(sizes.size(), 37u);
  EXPECT_EQ(sizes[1], 3);
  EXPECT_EQ(sizes[5], 4);  // zipped: the size of its data.dat
  // Three words of four bytes each.
  EXPECT_EQ(sizes[21], 12);
  EXPECT_EQ(sizes[0], 0);
  // 437 words make 436 the last index, so the manifest sets both ends of the record, one of them
  // negative.
  EXPECT_EQ(state["SaveRecord"].size(), 437u);
  EXPECT_EQ(state["SaveRecord"][0], 7);
  EXPECT_EQ(state["SaveRecord"][436], -3);
  // The 64 bytes before the header words are not counted in the scratchpad's size.
  EXPECT_EQ(state["ScratchpadSize"], sp.size() - 64);
  // The backup holds the file as it was before the launch.
  EXPECT_EQ(test::ReadFile(out / "Vyr.sp.bak1"), sp);
}

TEST(Startup, MissingFilesAreNamed) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "Vyr.sp", test::SpFile(test::MakeImage(test::StandardImage())));
  auto r = Launch(dir);
  EXPECT_EQ(r.status, 1);
  // The full stop is part of the search: it ends the list, so this fails if Vyr.sp is named as
  // missing too.
  EXPECT_NE(r.output.find("Missing: Vyr.jar."), std::string::npos) << r.output;
  fs::remove(dir / "Vyr.sp");
  r = Launch(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Missing: Vyr.jar Vyr.sp."), std::string::npos) << r.output;
  // Checked after both launches, so it covers anything either of them might have created.
  EXPECT_TRUE(Written(dir).empty());
}

TEST(Startup, FilesThatCannotBeUsedEndTheRunUnwritten) {
  const auto good = test::MakeImage(test::StandardImage());
  struct Case {
    const char* what;
    std::string sp;
    bool dataTree;
    const char* told;
  };
  auto damagedSegment = test::StandardImage();
  // The replacement zip holds data.bin, while a zipped segment's content is its data.dat.
  damagedSegment.segments[9] = test::MakeZip({{"data.bin", "x"}});
  // A copy, since the last case needs the good image whole.
  auto shortImage = good;
  shortImage.resize(4000);
  const Case cases[] = {
      {"short save", test::SpFile(shortImage), true, "is too short"},
      {"damaged segment", test::SpFile(test::MakeImage(damagedSegment)), true,
       "data segment 9 is damaged"},
      {"no data tree", test::SpFile(good), false, "Vyr/data is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dir = test::TempDir();
    // Both choices create the Vyr folder, so the last case lacks only the data folder inside it.
    test::WriteTreeFile(dir / (c.dataTree ? "Vyr/data/a.dat" : "Vyr/icon48.gif"), "a");
    test::WriteFile(dir / "Vyr.sp", c.sp);
    const auto r = Launch(dir);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.told), std::string::npos) << r.output;
    EXPECT_EQ(test::ReadFile(dir / "Vyr.sp"), c.sp);
    // Comparing the exact set of names also catches a stray backup or a partly unpacked file.
    EXPECT_EQ(Written(dir), (std::set<std::string>{"Vyr", "Vyr.sp"}));
  }
}

TEST(Startup, DamagedArchiveLeavesNoTreeUntilAGoodOneComes) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "Vyr.sp", test::SpFile(test::MakeImage(test::StandardImage())));
  // The extra values in the second entry make it the damaged one; the good archive further down
  // leaves them out.
  test::WriteFile(dir / "Vyr.jar", test::MakeZip({{"data/", ""}, {"data/a.dat", "a", 0, 0, 1}}));
  auto r = Launch(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("\"data/a.dat\" is damaged"), std::string::npos) << r.output;
  // The archive also lists the folder data/, yet not even an empty Vyr may remain.
  EXPECT_EQ(Written(dir), (std::set<std::string>{"Vyr.jar", "Vyr.sp"}));

  test::WriteFile(dir / "Vyr.jar", test::MakeZip({{"data/", ""}, {"data/a.dat", "a"}}));
  // Same folder and same save as before: with no tree left behind, this launch has to unpack the
  // new archive.
  r = Launch(dir);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(test::ReadFile(dir / "Vyr/data/a.dat"), "a");
}

}  // namespace
}  // namespace vyr
