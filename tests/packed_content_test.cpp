// The tests' cache of builder-made data sets.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "packed_content.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// A manifest may name the demo's own files by absolute path; editing such a file must give a new
// build, not the cached one of the old file.
TEST(PackCache, RebuildsWhenAFileNamedOutsideTheSourceChanges) {
  const fs::path dir = test::TempDir();
  const fs::path outside = dir / "elsewhere/note.txt";
  fs::create_directories(outside.parent_path());
  fs::create_directories(dir / "content");
  const nlohmann::json manifest = {
      {"jar", {{{"path", "data/new/note.dat"}, {"file", outside.string()}}}}};
  test::WriteFile(dir / "content/pack.json", manifest.dump(1));

  auto build = [&](const std::string& noteText, const fs::path& out) {
    test::WriteFile(outside, noteText);
    std::string output;
    EXPECT_EQ(test::PackCached("build", dir / "content", out, "--quiet", output), 0) << output;
    return test::ReadFile(out / "Vyr.jar");
  };
  const std::string first = build("first words", dir / "out1");
  const std::string second = build("other words", dir / "out2");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(build("first words", dir / "out3"), first);
}

// Every test process builds in a folder of its own: the same files there must find the same
// build, even when a string names no file (an empty text) or names one back inside the folder.
TEST(PackCache, TheSameFilesInAnotherFolderFindTheSameBuild) {
  const fs::path dir = test::TempDir();
  auto write = [&](const fs::path& source, const std::string& text) {
    fs::create_directories(source / "tables");
    test::WriteFile(source / "pack.json",
                    R"({"names": ["", "tables/a.json"], "note": ")" + text + R"("})");
    test::WriteFile(source / "tables/a.json", R"({"also": "../tables/a.json", "empty": ""})");
  };
  write(dir / "one/content", "same");
  write(dir / "two/content", "same");
  write(dir / "three/content", "changed");
  const std::string key = test::PackCacheKey("build", dir / "one/content", "--quiet");
  EXPECT_EQ(test::PackCacheKey("build", dir / "two/content", "--quiet"), key);
  EXPECT_NE(test::PackCacheKey("build", dir / "three/content", "--quiet"), key);
  EXPECT_NE(test::PackCacheKey("build", dir / "two/content", ""), key);
}

// A patched demo whose patch only sets save and header words is the cached demo with those words
// put on it; whatever way it is made, it must be what the builder makes of the patched sources,
// byte for byte, and a patch that also edits a source file must be built.
TEST(DemoData, APatchedDemoIsWhatTheBuilderMakesOfIt) {
  const fs::path dir = test::TempDir();
  const fs::path demo = fs::path(VYR_SOURCE_DIR) / "content/demo";
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&, const fs::path& source)> patch;
  };
  const std::vector<Case> cases = {
      {"words",
       [](nlohmann::json& m, const fs::path&) {
         test::PutSave(m, 3, -1, 5);
         m["header"]["53"] = 7;
       }},
      {"words and a file",
       [](nlohmann::json& m, const fs::path& source) {
         test::PutSave(m, 3, -1, 5);
         const fs::path text = source / "tables/chip-names.json";
         nlohmann::json names = nlohmann::json::parse(test::ReadFile(text));
         names[1] = "Renamed";
         test::WriteFile(text, names.dump());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path quick = dir / c.name / "quick", full = dir / c.name / "full";
    std::string error;
    const fs::path data = test::BuildDemoData(
        quick, [&](nlohmann::json& m) { c.patch(m, quick / "content"); }, error);
    ASSERT_FALSE(data.empty()) << error;
    // The reference: the patched sources as the builder builds them. Through the cache, which
    // has them only when the first build ran the builder on the same sources.
    fs::create_directories(full / "content");
    fs::copy(demo, full / "content", fs::copy_options::recursive);
    nlohmann::json manifest = nlohmann::json::parse(test::ReadFile(full / "content/pack.json"));
    c.patch(manifest, full / "content");
    test::WriteFile(full / "content/pack.json", manifest.dump(1));
    std::string output;
    ASSERT_EQ(test::PackCached("build", full / "content", full / "data", "--quiet", output), 0)
        << output;
    EXPECT_TRUE(test::ReadFile(data / "Vyr.sp") == test::ReadFile(full / "data/Vyr.sp"));
    EXPECT_TRUE(test::ReadFile(data / "Vyr.jar") == test::ReadFile(full / "data/Vyr.jar"));
  }
}

}  // namespace
}  // namespace vyr
