// Message fetches over tables made by the content builder: every source, the line splitting,
// the insertion mark, the board marker and the fetch cache.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "packed_content.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

const std::string kThirty = "abcdefghijklmnopqrstuvwxyz0123";  // exactly 30 bytes

// One message: its lines as a JSON list (never read as an object).
json M(std::initializer_list<std::string> lines) {
  json out = json::array();
  for (const auto& l : lines) out.push_back(l);
  return out;
}

json Table(std::initializer_list<json> records) {
  json out = json::array();
  for (const auto& r : records) out.push_back(r);
  return out;
}

json Records(const std::string& prefix, int count) {
  json records = json::array();
  for (int k = 0; k < count; ++k) records.push_back(M({prefix + std::to_string(k)}));
  return records;
}

json Messages60(json records) {
  json table = json::object();
  table["record"] = 60;
  table["records"] = std::move(records);
  return table;
}

json Generated(const std::string& key, json value) {
  json spec = json::object();
  spec[key] = std::move(value);
  return spec;
}

json Manifest() {
  json m = json::object();
  // Lines of the full 30 bytes, as the handset's tables may hold, are wider than the window.
  m["check_line_widths"] = false;
  m["segments"]["11"] = Generated("messages", Records("sys ", 30));
  m["segments"]["35"] = Generated("messages", Records("ovr ", 28));
  m["segments"]["12"] =
      Generated("messages", Messages60(Table({M({"a0", "a1"}), M({"b0", "b1"})})));
  m["segments"]["13"] = Generated("messages", Messages60(Table({M({"c0", "c1"})})));

  json& sc = m["scenario"];
  sc["scenario_messages"] = Table({
      Generated("messages", Table({M({"s0 r0"}), M({"s0 r1", "second"})})),
      Generated("messages", Table({M({"s1 r0"})})),
      Generated("messages", json::array()),
      Generated("messages", json::array()),
      Generated("messages", Records("s4 r", 6)),
  });
  sc["scenario_scripts"] = Generated("messages", Table({M({"scripts as text"})}));
  json minus7 = json::object();
  minus7["records"] = Table({M({"minus seven"})});
  minus7["size"] = 40;
  sc["source_minus7"] = Generated("messages", minus7);
  sc["request_messages"] =
      Generated("messages", Table({M({"req r0"}), M({"req r1", "", "{board}board"})}));

  json sys = json::object();
  sys["records"] =
      Table({M({"Hello", kThirty, "third"}), M({"Got {arg} chips", "{arg} first", "no mark"}),
             M({"a{arg}", "金貨{arg}枚", "x{arg}{arg}y"}), M({"last one", "cut here"})});
  sys["size"] = 3 * 90 + 30 + 4;
  auto file = [](const std::string& path, json table) {
    json entry = Generated("messages", std::move(table));
    entry["path"] = path;
    return entry;
  };
  m["jar"] = Table({file("data/new/sys_mes2.dat", sys),
                    file("data/new/10mail_mes.dat", Table({M({"mail 0"})})),
                    file("data/new/sina_mes2.dat", Table({M({"sina 0"})}))});
  return m;
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = test::LoadPackedContent(Manifest(), test::TempDir());
    ASSERT_EQ(error, "");
  }
};

std::string Line(int i) {
  const auto& v = Messages.MessageLines[size_t(i)];
  return std::string(v.begin(), v.end());
}

std::vector<std::string> Lines() {
  return {Line(0), Line(1), Line(2)};
}

const std::string z2("\0\0", 2);

struct FetchCase {
  int32_t number;
  uint32_t source;
  std::optional<std::string> argument;
  std::vector<std::string> lines;
};

TEST_F(MessagesTest, SourcesAndLineRules) {
  const std::vector<FetchCase> cases = {
      // Data files: a line of exactly 30 bytes keeps all of them.
      {0, 10, std::nullopt, {"Hello", kThirty, "third"}},
      {0, 2, std::nullopt, {"mail 0", "", ""}},
      {0, 11, std::nullopt, {"sina 0", "", ""}},
      // The mark with an argument, without one, and with an empty one; only the first mark of a
      // line is replaced, at an odd position too, and a line that held it ends with two zeros.
      {1, 10, "12", {"Got 12 chips" + z2, "12 first" + z2, "no mark"}},
      {1, 10, std::nullopt, {"Got  chips" + z2, " first" + z2, "no mark"}},
      {1, 10, "", {"Got  chips" + z2, " first" + z2, "no mark"}},
      {2,
       10,
       "１２",
       {"a\x82\x50\x82\x51" + z2, "\x8b\xe0\x89\xdd\x82\x50\x82\x51\x96\x87" + z2,
        "x\x82\x50\x82\x51\x81\x8fy" + z2}},
      // A character code page 932 lacks becomes '?'.
      {1, 10, "€5", {"Got ?5 chips" + z2, "?5 first" + z2, "no mark"}},
      // The table ends four bytes into the second line; beyond the end all lines are empty.
      {3, 10, std::nullopt, {"last one", "cut ", ""}},
      {4, 10, std::nullopt, {"", "", ""}},
      {-1, 10, std::nullopt, {"", "", ""}},
      // System messages: 28 numbers come from segment 35.
      {27, 3, std::nullopt, {"sys 27", "", ""}},
      {28, 3, std::nullopt, {"ovr 8", "", ""}},
      {159, 3, std::nullopt, {"ovr 27", "", ""}},
      {5, 3, std::nullopt, {"ovr 0", "", ""}},
      {4, 3, std::nullopt, {"sys 4", "", ""}},
      // 60-byte records: the third line is the first line of the next record.
      {0, 4, std::nullopt, {"a0", "a1", "b0"}},
      {1, 4, std::nullopt, {"b0", "b1", ""}},
      {0, 5, std::nullopt, {"c0", "c1", ""}},
      // Scenario messages by number range, and the whole-block views.
      {1, 0, std::nullopt, {"s0 r1", "second", ""}},
      {100, 0, std::nullopt, {"s1 r0", "", ""}},
      {200, 0, std::nullopt, {"", "", ""}},
      {405, 0, std::nullopt, {"s4 r5", "", ""}},
      {305, 0, std::nullopt, {"", "", ""}},
      {-100, 0, std::nullopt, {"scripts as text", "", ""}},
      {-700, 0, std::nullopt, {"minus seven", "", ""}},
      {-200, 0, std::nullopt, {"req r0", "", ""}},
      // Negative numbers that name no table.
      {-150, 0, std::nullopt, {"", "", ""}},
      {-900, 0, std::nullopt, {"", "", ""}},
      {-2147483647 - 1, 0, std::nullopt, {"", "", ""}},
      {1,
       1,
       std::nullopt,
       {"req r1", "",
        "\x81\x90"
        "board"}},
      {-1, 1, std::nullopt, {"", "", ""}},
      // Sources without a table.
      {0, 7, std::nullopt, {"", "", ""}},
      {0, 12, std::nullopt, {"", "", ""}},
      {0, 0xFFFFFFFF, std::nullopt, {"", "", ""}},
  };
  for (const auto& c : cases) {
    // Fill the lines first, so an empty result is the fetch's doing.
    FetchMessage(0, std::nullopt, 10);
    FetchMessage(c.number, c.argument, c.source);
    EXPECT_EQ(Lines(), c.lines) << "number " << c.number << " source " << c.source;
    EXPECT_EQ(Messages.LastMessageNumber, c.number);
    EXPECT_EQ(Messages.LastMessageSource, c.source);
  }
}

TEST_F(MessagesTest, CacheKeepsLinesOnlyWithoutArgument) {
  // The first fetch of -1 from source 0 matches the initial cache and leaves the lines empty.
  FetchMessage(-1, std::nullopt, 0);
  EXPECT_EQ(Lines(), std::vector<std::string>({"", "", ""}));

  FetchMessage(0, std::nullopt, 10);
  Messages.RevealCount = 42;
  Messages.MessageLines[0] = {'X'};  // a refetch would restore "Hello"
  FetchMessage(0, std::nullopt, 10);
  EXPECT_EQ(Line(0), "X");
  EXPECT_EQ(Messages.RevealCount, 0);
  FetchMessage(0, "", 10);
  EXPECT_EQ(Line(0), "Hello");

  // Same number from another source is not a cache hit.
  FetchMessage(0, std::nullopt, 2);
  EXPECT_EQ(Line(0), "mail 0");
}

TEST_F(MessagesTest, BoardMarkerSetsBoardPhase) {
  Messages.BoardPhase = 3;
  FetchMessage(0, std::nullopt, 1);
  EXPECT_EQ(Messages.BoardPhase, 3);
  FetchMessage(1, std::nullopt, 1);
  EXPECT_EQ(Messages.BoardPhase, kBoardMarkerPhase);
}

TEST_F(MessagesTest, BlocksOutsideTheImageOrDamagedReadEmpty) {
  // A size word that runs past the image, and a block that is not a ZIP archive.
  Store.ScratchpadHeader[41] = int32_t(Store.Scratchpad.size());
  FetchMessage(0, std::nullopt, 1);
  EXPECT_EQ(Lines(), std::vector<std::string>({"", "", ""}));
  Store.ScratchpadHeader[41] = 8;
  FetchMessage(1, std::nullopt, 1);
  EXPECT_EQ(Lines(), std::vector<std::string>({"", "", ""}));
  Store.ScratchpadHeader[kHeaderScenarioBase] = -5;
  FetchMessage(-800, std::nullopt, 0);
  EXPECT_EQ(Lines(), std::vector<std::string>({"", "", ""}));
}

TEST(MessageArgument, CutsToTheHandsetLimits) {
  // 200 ASCII characters keep 128 UTF-16 units; 150 two-byte characters keep 128, 256 bytes.
  EXPECT_EQ(InsertionText(std::string(200, 'a')).size(), 128u);
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "金";
  EXPECT_EQ(InsertionText(wide).size(), 256u);
  // Malformed UTF-8 becomes a replacement character, which code page 932 lacks.
  EXPECT_EQ(InsertionText("a\xff"
                          "b"),
            std::vector<uint8_t>({'a', '?', 'b'}));
}

}  // namespace
}  // namespace vyr

namespace vyr {
namespace {

// The item-name segments as the builder writes them: 4-byte value records (raw segment 18)
// and 16-byte code page 932 names (zipped segment 19), read back through the segment loader.
TEST(BuilderText, ItemNameSegments) {
  json m = json::object();
  m["jar"] = Table({json{{"path", "data/x.dat"}, {"text", "x"}}});
  m["segments"]["18"] =
      Generated("item_values",
                Table({json{{"amount", 300}, {"value", 7}}, json{{"amount", 0}, {"value", 255}}}));
  m["segments"]["19"] = Generated("names16", Table({"HealChip", "回復{x41}", "0123456789abcdef"}));
  ASSERT_EQ(test::LoadPackedContent(m, test::TempDir()), "");
  EXPECT_EQ(Store.DataSegments[18], std::vector<uint8_t>({0x01, 0x2C, 0, 7, 0, 0, 0, 255}));
  std::string names(Store.DataSegments[19].begin(), Store.DataSegments[19].end());
  EXPECT_EQ(names, std::string("HealChip\0\0\0\0\0\0\0\0", 16) +
                       std::string("\x89\xf1\x95\x9c"
                                   "A\0\0\0\0\0\0\0\0\0\0\0",
                                   16) +
                       "0123456789abcdef");

  // Text that does not fit, or that code page 932 cannot hold, stops the build.
  for (const char* bad : {"0123456789abcdefg", "€", "{nope}"}) {
    json b = json::object();
    b["segments"]["19"] = Generated("names16", Table({bad}));
    EXPECT_NE(test::LoadPackedContent(b, test::TempDir()), "") << bad;
  }
}

}  // namespace
}  // namespace vyr
