// The standings page in a real browser: Chromium headless renders the page of a service the
// test fills through the game's own requests; the rendered top ten, the name with markup
// characters shown as text, a month link followed, and a screenshot for the README.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include <fmt/format.h>

#include "standings_support.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

std::string Chromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (fs::exists(path)) return path;
  return "";
}

// Runs Chromium headless on `url` with `mode` ("--dump-dom" or "--screenshot=FILE ...");
// returns what it printed.
std::string RunChromium(const std::string& mode, const std::string& url, int& status) {
  const fs::path profile = test::TempDir() / "chromium-profile";
  // The tests run as root in the build container, and Chromium refuses to start as root with
  // its sandbox on; the page is our own and local, so the sandbox is left off.
  const std::string command = fmt::format(
      "'{}' --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run "
      "--hide-scrollbars --user-data-dir='{}' {} '{}' 2>/dev/null",
      Chromium(), profile.string(), mode, url);
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

struct RenderedRow {
  std::string place, name, score;
};

// The rows of the rendered table, as the browser serialised its DOM.
std::vector<RenderedRow> RenderedTopTen(const std::string& dom) {
  static const std::regex row(
      "<td class=\"place\">([^<]*)</td><td class=\"name\">([^<]*)</td>"
      "<td class=\"score\">([^<]*)</td>");
  std::vector<RenderedRow> rows;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator();
       ++it)
    rows.push_back({(*it)[1], (*it)[2], (*it)[3]});
  return rows;
}

TEST(StandingsBrowser, ChromiumRendersTheTopTenAndFollowsAMonthLink) {
  // The set-up installs the browser; a machine without it must not pass this test silently.
  ASSERT_FALSE(Chromium().empty())
      << "Chromium is not installed: run scripts/setup.sh (it installs Debian's chromium)";
  test::StandingsWorld world;
  std::string problem;
  ASSERT_TRUE(world.Start("sqlite", problem)) << problem;
  const test::SampleRanking sample = test::PostSampleRanking(world);
  // More rows, so that the screenshot shows a fuller table.
  const char* names[] = {"Aoi", "Ren", "Mika", "Sora"};
  for (int i = 0; i < 4; ++i) {
    const test::Player p = world.Register(20 + i);
    world.Name(p, names[i]);
    world.Post(p, 202703, 700 - 100 * i, 10 + 2 * i);
  }

  int status = 0;
  const std::string dom = RunChromium("--dump-dom", world.Url("/"), status);
  ASSERT_EQ(status, 0) << dom;
  const std::vector<RenderedRow> rows = RenderedTopTen(dom);
  const std::vector<std::array<std::string, 3>> expected = {
      {"#1", "&lt;b&gt;&amp;\"'x", "900"},
      {"#1", "ネット太郎", "900"},
      {"#3", "Navi" + std::to_string(sample.players[2].number), "850"},
      {"#4", "Aoi", "700"},
      {"#5", "Ren", "600"},
      {"#6", "Mika", "500"},
      {"#7", "Sora", "400"},
      {"#8", "Navi" + std::to_string(sample.players[3].number), "0"},
  };
  ASSERT_EQ(rows.size(), expected.size()) << dom;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].place, expected[i][0]);
    EXPECT_EQ(rows[i].name, expected[i][1]);
    EXPECT_EQ(rows[i].score, expected[i][2]);
  }
  // The browser made no element of the name: the cell holds text only, and no <b> exists.
  EXPECT_EQ(dom.find("<b>"), std::string::npos);

  // Follow the rendered link to February, resolved as the browser resolves it.
  static const std::regex link("<a href=\"([^\"]*)\">2027/02</a>");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(dom, found, link)) << dom;
  const std::string href = found[1];
  EXPECT_EQ(href, "month/202702");  // relative, so the page works below a proxy's prefix
  const std::string february = RunChromium("--dump-dom", world.Url("/") + href, status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(february.find("2027/02 Monthly Ranking"), std::string::npos);
  const std::vector<RenderedRow> earlier = RenderedTopTen(february);
  ASSERT_EQ(earlier.size(), 1u);
  EXPECT_EQ(earlier[0].score, "1234");

  // The picture for the README, at a phone's width.
  const fs::path shot = fs::path(VYR_SOURCE_DIR) / "docs" / "screenshots" / "standings.png";
  fs::create_directories(shot.parent_path());
  fs::remove(shot);
  RunChromium(fmt::format("--window-size=412,915 --screenshot='{}'", shot.string()), world.Url("/"),
              status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 10000u);
}

}  // namespace
}  // namespace vyr
