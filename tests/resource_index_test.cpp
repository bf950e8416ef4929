// The resource index: files below Vyr/data in memory, found with path semantics.
#include <gtest/gtest.h>

#include "handset_files.h"
#include "resources/resource_index.h"
#include "test_support.h"

namespace vyr {
namespace {

// Only the data folder below the given root is indexed, but keys still begin with "data/" because
// they are relative to that root. Matching is case-sensitive, and a folder or a cut-off name finds
// nothing.
TEST(ResourceIndex, LookupsFollowPathSemantics) {
  const auto dir = test::TempDir();
  test::WriteTreeFile(dir / "Vyr/data/new/sys_mes2.dat", "system messages");
  test::WriteTreeFile(dir / "Vyr/data/scenario/1/m.dat", "map");
  test::WriteTreeFile(dir / "Vyr/data/empty.dat", "");
  test::WriteTreeFile(dir / "Vyr/icon48.gif", "not indexed");
  // The index is shared state, so entries left by another test would upset the size check at the
  // end.
  ResetResources();
  ASSERT_EQ(TryBuildResourceIndex(dir / "Vyr"), std::nullopt);

  struct Case {
    const char* key;
    const char* contents;  // null: not found
  };
  const Case cases[] = {
      {"data/new/sys_mes2.dat", "system messages"},
      {"data\\new\\sys_mes2.dat", "system messages"},
      {"data//new\\\\/sys_mes2.dat", "system messages"},
      {"data/scenario/1/m.dat", "map"},
      {"data/empty.dat", ""},
      {"DATA/new/sys_mes2.dat", nullptr},
      {"data/new/Sys_mes2.dat", nullptr},
      {"data/new", nullptr},
      {"data/new/sys_mes2.da", nullptr},
      {"icon48.gif", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto* bytes = FindResource(c.key);
    // A null pointer means no such file. The empty file has "" here instead, so it must be found
    // and hold zero bytes.
    if (!c.contents) {
      EXPECT_EQ(bytes, nullptr);
    } else {
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents);
    }
  }
  // The three files below data count once each, however many spellings looked them up.
  EXPECT_EQ(Resources.ResourceIndex.size(), 3u);
  // Keys that compare equal hash equal, whatever their separators.
  const ResourcePathHash hash;
  // Both spell a, b, c. If repeated or mixed separators changed the hash, equal keys could land in
  // different buckets and a lookup would miss.
  EXPECT_EQ(hash("a//b\\c"), hash("a\\b/c"));
  ResetResources();
}

TEST(ResourceIndex, MissingDataTreeIsRefused) {
  const auto dir = test::TempDir();
  // This makes Vyr itself exist, so the refusal comes from the absent data folder alone.
  test::WriteTreeFile(dir / "Vyr/icon48.gif", "x");
  ResetResources();
  const auto error = TryBuildResourceIndex(dir / "Vyr");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->logLine, "Vyr/ directory does not exist.");
  EXPECT_NE(error->playerText.find("Vyr/data"), std::string::npos) << error->playerText;
}

}  // namespace
}  // namespace vyr
