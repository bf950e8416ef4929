// The public standings of the stand-in service on both storage back ends: the month's top ten
// with shared places, escaped names and the date, the folder views with chip names, the month
// links, the JSON form, what a page never shows, and the 404 pages for bad months and paths.
#include <gtest/gtest.h>

#include <regex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "standings_support.h"
#include "test_support.h"

namespace vyr {
namespace {

struct Row {
  std::string place, name, score, date;
};

// The top ten rows of a page, in page order.
std::vector<Row> TopTenRows(const std::string& html) {
  static const std::regex row(
      "<tr><td class=\"place\">(#\\d+)</td><td class=\"name\">([^<]*)</td>"
      "<td class=\"score\">(-?\\d+)</td><td class=\"date\">([^<]*)</td></tr>");
  std::vector<Row> rows;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator();
       ++it)
    rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
  return rows;
}

class StandingsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string problem;
    if (!world_.Start(GetParam(), problem)) {
      if (GetParam() == "postgres" && !test::PostgresCluster::Shared().Available())
        GTEST_SKIP() << problem;
      FAIL() << problem;
    }
    sample_ = test::PostSampleRanking(world_);
  }
  test::StandingsWorld world_;
  test::SampleRanking sample_;
};

TEST_P(StandingsTest, PageShowsTheTopTenAsTheGameDoes) {
  const test::PageAnswer page = world_.Fetch("/");
  ASSERT_EQ(page.http, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(page.cacheControl, "public, max-age=60");
  EXPECT_NE(page.body.find("name=\"viewport\""), std::string::npos);
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_NE(page.body.find("<h1>2027/03 Monthly Ranking</h1>"), std::string::npos);

  const std::vector<Row> rows = TopTenRows(page.body);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<Row> expected = {
      {"#1", "&lt;b&gt;&amp;&quot;&#39;x", "900", "2027/03/15"},
      {"#1", "ネット太郎", "900", "2027/03/15"},
      {"#3", "Navi" + std::to_string(sample_.players[2].number), "850", "2027/03/15"},
      {"#4", "Navi" + std::to_string(sample_.players[3].number), "0", "2027/03/15"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].place, expected[i].place);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].score, expected[i].score);
    EXPECT_EQ(rows[i].date, expected[i].date);
  }
  // The markup characters never reach the page as markup.
  EXPECT_EQ(page.body.find(test::kMarkupName), std::string::npos);
  EXPECT_EQ(page.body.find("<b>"), std::string::npos);

  // Folders: rows 1 to 3 (the row with score 0 gets none, as in the game), with the demo's chip
  // names from the file vyr-pack wrote, and a place whose entry has no name by number.
  EXPECT_NE(page.body.find("id=\"folder-1\""), std::string::npos);
  EXPECT_NE(page.body.find("id=\"folder-3\""), std::string::npos);
  EXPECT_EQ(page.body.find("id=\"folder-4\""), std::string::npos);
  EXPECT_NE(page.body.find("<span class=\"chip\">Spark Bolt</span><span class=\"code\">A</span>"),
            std::string::npos);
  EXPECT_NE(page.body.find("<span class=\"chip\">Charge Shot</span><span class=\"code\">E</span>"),
            std::string::npos);

  // Nothing that identifies an installation.
  EXPECT_EQ(page.body.find("n1"), std::string::npos);
  for (const auto& p : sample_.players)
    for (int32_t n : {p.n1, p.n2, p.n3})
      EXPECT_EQ(page.body.find(std::to_string(n)), std::string::npos) << n;

  // The earlier month, relative to the root, and its own page with links back up.
  EXPECT_NE(page.body.find("<a href=\"month/202702\">2027/02</a>"), std::string::npos);
  const test::PageAnswer february = world_.Fetch("/month/202702");
  ASSERT_EQ(february.http, 200);
  const std::vector<Row> earlier = TopTenRows(february.body);
  ASSERT_EQ(earlier.size(), 1u);
  EXPECT_EQ(earlier[0].name, "Navi" + std::to_string(sample_.players[4].number));
  EXPECT_EQ(earlier[0].score, "1234");
  EXPECT_NE(february.body.find("<a href=\"../\">This month</a>"), std::string::npos);
  EXPECT_NE(february.body.find("<a href=\"../api/month/202702\">"), std::string::npos);
  // A month nobody played.
  const test::PageAnswer empty = world_.Fetch("/month/201001");
  ASSERT_EQ(empty.http, 200);
  EXPECT_NE(empty.body.find("No scores this month yet."), std::string::npos);
}

TEST_P(StandingsTest, JsonCarriesTheSameStandings) {
  const test::PageAnswer answer = world_.Fetch("/api/month/202703");
  ASSERT_EQ(answer.http, 200);
  EXPECT_EQ(answer.contentType, "application/json");
  // Markup characters are escaped even inside the JSON strings.
  EXPECT_EQ(answer.body.find('<'), std::string::npos);
  const nlohmann::json doc = nlohmann::json::parse(answer.body);  // throws when not JSON
  EXPECT_EQ(doc["month"], "202703");
  ASSERT_EQ(doc["ranking"].size(), 4u);
  EXPECT_EQ(doc["ranking"][0]["name"], test::kMarkupName);
  EXPECT_EQ(doc["ranking"][1]["name"], "ネット太郎");
  EXPECT_EQ(doc["ranking"][1]["place"], 1);
  EXPECT_EQ(doc["ranking"][2]["place"], 3);
  EXPECT_EQ(doc["ranking"][2]["score"], 850);
  EXPECT_EQ(doc["ranking"][0]["date"], "2027/03/15");
  const nlohmann::json& folder = doc["ranking"][0]["folder"];
  ASSERT_EQ(folder.size(), 30u);
  EXPECT_EQ(folder[0], (nlohmann::json{{"entry", 2}, {"name", "Spark Bolt"}, {"code", "A"}}));
  EXPECT_FALSE(doc["ranking"][3].contains("folder"));
  EXPECT_EQ(doc["earlierMonths"], nlohmann::json::array({"202702"}));
  for (const char* key : {"n1", "n2", "n3", "player", "p"})
    EXPECT_FALSE(doc["ranking"][0].contains(key)) << key;
}

TEST_P(StandingsTest, BadMonthsAndUnknownPathsGetA404Page) {
  for (const std::string path : {"/month/202713", "/month/202700", "/month/2027", "/month/abcdef",
                                 "/month/2027031", "/month/202703/", "/month/%32%30%32%37%30%33",
                                 "/month/-20273", "/nothing/here", "/month/202703?<script>"}) {
    SCOPED_TRACE(path);
    const test::PageAnswer page = world_.Fetch(path);
    if (path == "/month/202703?<script>") {
      // A query is not part of the page's name: the month's page, and nothing of the query.
      EXPECT_EQ(page.http, 200);
      EXPECT_EQ(page.body.find("<script"), std::string::npos);
      continue;
    }
    EXPECT_EQ(page.http, 404);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<h1>Not found</h1>"), std::string::npos);
  }
  const test::PageAnswer api = world_.Fetch("/api/month/20270");
  EXPECT_EQ(api.http, 404);
  EXPECT_EQ(nlohmann::json::parse(api.body)["error"], "no such month");
  // The month's name in the message is escaped too.
  const test::PageAnswer marked = world_.Fetch("/month/%3Cb%3E");
  EXPECT_EQ(marked.http, 404);
  EXPECT_EQ(marked.body.find("<b>"), std::string::npos);
  // And the service still answers.
  EXPECT_EQ(world_.Fetch("/").http, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, StandingsTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vyr

namespace vyr {
namespace {

// A database written before scores kept their date opens, gains the column, and shows its old
// scores without a date.
TEST(StandingsMigration, ScoresFromBeforeDatesShowWithoutOne) {
  const std::filesystem::path dir = test::TempDir() / "service";
  std::filesystem::create_directories(dir);
  const std::string oldSchema =
      "import sqlite3, sys\n"
      "db = sqlite3.connect(sys.argv[1])\n"
      "db.executescript('''\n"
      "CREATE TABLE players (p INTEGER PRIMARY KEY AUTOINCREMENT, n1 INTEGER NOT NULL,\n"
      "  n2 INTEGER NOT NULL, n3 INTEGER NOT NULL, name BLOB);\n"
      "CREATE TABLE scores (p INTEGER NOT NULL, ym INTEGER NOT NULL, score INTEGER NOT NULL,\n"
      "  folder BLOB NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (p, ym));\n"
      "INSERT INTO players (n1, n2, n3, name) VALUES (1, 2, 3, CAST('Old' AS BLOB));\n"
      "''')\n"
      "db.execute('INSERT INTO scores VALUES (1, 202703, 777, ?, 1)', (bytes(60),))\n"
      "db.commit()\n";
  test::WriteFile(dir / "old.py", oldSchema);
  ASSERT_EQ(test::RunTool(fmt::format("python3 '{}' '{}'", (dir / "old.py").string(),
                                      (dir / "rankd.sqlite").string())),
            0);
  test::RankdProcess service;
  std::string error;
  ASSERT_TRUE(service.Start(dir, {"--plain-http", "--today", "20270316"}, error)) << error;
  const std::string base = fmt::format("http://127.0.0.1:{}", service.port());
  const test::PageAnswer page = test::FetchPage(base + "/month/202703");
  const std::vector<Row> rows = TopTenRows(page.body);
  ASSERT_EQ(rows.size(), 1u) << page.body;
  EXPECT_EQ(rows[0].name, "Old");
  EXPECT_EQ(rows[0].score, "777");
  EXPECT_EQ(rows[0].date, "");
  EXPECT_TRUE(
      nlohmann::json::parse(test::FetchPage(base + "/api/month/202703").body)["ranking"][0]["date"]
          .is_null());
}

}  // namespace
}  // namespace vyr
