// The tests' cache of builder-made data sets.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace vyr
