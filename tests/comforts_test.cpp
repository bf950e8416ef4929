// The player's comforts: screenshots, fast-forward, backups, recording and installation.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "boot_content.h"
#include "config/pc_settings.h"
#include "host/screenshot.h"
#include "resources/scene_state.h"
#include "test_support.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;

nlohmann::json Dump(const std::filesystem::path& path) {
  return nlohmann::json::parse(test::ReadFile(path));
}

// RGBA bytes of a PNG file, rows top to bottom; empty when it cannot be read.
std::vector<uint8_t> PngPixels(const std::filesystem::path& path, int& w, int& h) {
  SDL_Surface* png = IMG_Load(path.string().c_str());
  if (!png) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0);
  w = rgba->w;
  h = rgba->h;
  std::vector<uint8_t> bytes;
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    bytes.insert(bytes.end(), row, row + w * 4);
  }
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
  return bytes;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) files.push_back(entry);
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Screenshot, F12SavesThePresentedFrameUnderScreenshots) {
  const auto dir = test::TempDir();
  // Two presses at turns 2 and 3: the second gets its own file, whatever the second is.
  test::WriteFile(dir / "keys.txt", "2 press F12\n3 press F12\n");
  const auto r =
      test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw", "--scale",
                     "2", "--input", (dir / "keys.txt").string(), "--frames", "5", "--capture",
                     (dir / "frames").string(), "--capture-frames", "2,3"});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto shots = FilesIn(dir / "screenshots");
  ASSERT_EQ(shots.size(), 2u);
  int w = 0, h = 0;
  const auto turn2 = PngPixels(dir / "frames/frame-000002.png", w, h);
  const auto turn3 = PngPixels(dir / "frames/frame-000003.png", w, h);
  ASSERT_FALSE(turn2.empty());
  ASSERT_FALSE(turn2 == turn3);  // the draw scene changes its picture every turn
  // Each press saved its own turn's frame, whichever name sorts first.
  const auto a = PngPixels(shots[0], w, h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 480);
  const auto b = PngPixels(shots[1], w, h);
  EXPECT_TRUE((a == turn2 && b == turn3) || (a == turn3 && b == turn2));
  const auto log = test::ReadFile(dir / "vyr.log");
  EXPECT_NE(log.find("Screenshot saved to " + shots[0].string()), std::string::npos) << log;
}

TEST(Screenshot, NamesCarryDateTimeAndASuffixWithinOneSecond) {
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 5;
  when.tm_hour = 8;
  when.tm_min = 7;
  when.tm_sec = 9;
  EXPECT_EQ(ScreenshotName(when, 1), "vyr-2026-12-05-08-07-09.png");
  EXPECT_EQ(ScreenshotName(when, 2), "vyr-2026-12-05-08-07-09-2.png");
}

TEST(FastForward, HeldKeyShortensTheLoopPeriodOnTheSameClock) {
  const auto dir = test::TempDir();
  auto frameTime = [&](const std::string& script, int frames, const std::string& config) {
    test::WriteFile(dir / "keys.txt", script);
    test::WriteFile(dir / "config.ini", config);
    const auto out = dir / "s.json";
    const auto r = test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw",
                                  "--input", (dir / "keys.txt").string(), "--frames",
                                  std::to_string(frames), "--dump-state", out.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    return Dump(out)["FrameTimeMs"].get<int64_t>();
  };
  // Turn 0 is sampled at the clock's start; turns 0..39 are held, turn 40 is sampled after.
  const int64_t start = frameTime("", 1, "");
  EXPECT_EQ(frameTime("0 hold Tab 40\n", 41, "") - start, 40 * 62.5 / 4);
  EXPECT_EQ(frameTime("", 41, "") - start, 40 * 62.5);
  // The factor and the key come from config.ini.
  EXPECT_EQ(frameTime("0 hold Q 40\n", 41, "[play]\nfast_forward=8\n[controls]\nFAST_FORWARD=Q\n") -
                start,
            int64_t(40 * 62.5 / 8));
}

TEST(FastForward, ConfigFactorIsClampedAndWrittenBack) {
  PcSettingsRecord settings;
  ApplyConfigText("[play]\nfast_forward=12\n[controls]\nSCREENSHOT=P\n", settings);
  EXPECT_EQ(settings.FastForwardFactor, 8);
  EXPECT_EQ(settings.ScreenshotKey, SDL_SCANCODE_P);
  ApplyConfigText("[play]\nfast_forward=1\n", settings);
  EXPECT_EQ(settings.FastForwardFactor, 2);
  const std::string text = FormatConfigText(settings, "");
  EXPECT_NE(text.find("SCREENSHOT=P\r\nFAST_FORWARD=Tab\r\n[play]\r\nfast_forward=2\r\n"),
            std::string::npos)
      << text;
}

// The demo's data folder, built once per test into `dir`/data.
fs::path DemoData(const fs::path& dir, int32_t chapter = 1, int32_t marker = -1) {
  std::string error;
  const fs::path data = test::BuildDemoData(
      dir, [&](nlohmann::json& m) { test::PutSave(m, chapter, marker, 5); }, error);
  EXPECT_FALSE(data.empty()) << error;
  return data;
}

// A copy of `save` with the record's money and place words set, as a generation would hold.
std::string SaveWith(std::string save, int32_t money, int32_t place) {
  auto put = [&](int word, int32_t value) {
    const size_t at = 64 + 300 + 4 * size_t(word);
    for (int b = 0; b < 4; ++b) save[at + b] = char(uint32_t(value) >> (24 - 8 * b));
  };
  put(5, money);
  put(354, place);
  return save;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The generation lines of --list-backups output (log lines on standard error left out).
std::vector<std::string> ListedLines(const std::string& output) {
  std::vector<std::string> lines;
  for (const auto& line : Lines(output)) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) lines.push_back(line);
  }
  return lines;
}

TEST(Backups, ListedWithTheirFiguresAndRestoredWithoutLoss) {
  const auto dir = test::TempDir();
  const fs::path data = DemoData(dir, 2, 1);
  ASSERT_FALSE(data.empty());
  const std::string current = test::ReadFile(data / "Vyr.sp");
  const std::string gens[] = {SaveWith(current, 100, 3), SaveWith(current, 200, 4),
                              SaveWith(current, 300, 5)};
  for (int n = 1; n <= 3; ++n)
    test::WriteFile(data / ("Vyr.sp.bak" + std::to_string(n)), gens[n - 1]);

  const auto list = test::RunGame({"--data-dir", data.string(), "--list-backups"});
  ASSERT_EQ(list.status, 0) << list.output;
  const auto lines = ListedLines(list.output);
  ASSERT_EQ(lines.size(), 3u) << list.output;
  for (int n = 1; n <= 3; ++n) {
    const std::string& line = lines[n - 1];
    EXPECT_EQ(line.substr(0, 3), std::to_string(n) + "  ") << line;
    EXPECT_NE(line.find(std::to_string(current.size()) + " bytes"), std::string::npos) << line;
    EXPECT_NE(line.find(fmt::format("chapter 2  place {}  money {}", n + 2, n * 100)),
              std::string::npos)
        << line;
  }

  const auto restore = test::RunGame({"--data-dir", data.string(), "--restore-backup", "2"});
  ASSERT_EQ(restore.status, 0) << restore.output;
  // The restored generation is the save; the replaced file is .bak1 and the others move down
  // into the freed place, so every file is still there.
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp") == gens[1]);
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp.bak1") == current);
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp.bak2") == gens[0]);
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp.bak3") == gens[2]);
  EXPECT_FALSE(fs::exists(data / "Vyr.sp.restoring"));
}

TEST(Backups, DamagedGenerationListedAndRefusedWithNothingChanged) {
  const auto dir = test::TempDir();
  const fs::path data = DemoData(dir);
  ASSERT_FALSE(data.empty());
  const std::string current = test::ReadFile(data / "Vyr.sp");
  test::WriteFile(data / "Vyr.sp.bak1", current);
  test::WriteFile(data / "Vyr.sp.bak2", current.substr(0, 1000));  // cut short
  const auto list = test::RunGame({"--data-dir", data.string(), "--list-backups"});
  ASSERT_EQ(list.status, 0) << list.output;
  const auto lines = ListedLines(list.output);
  ASSERT_EQ(lines.size(), 2u) << list.output;
  EXPECT_EQ(lines[1], fmt::format("2  {}  1000 bytes  damaged", lines[1].substr(3, 19)));
  EXPECT_EQ(lines[0].find("damaged"), std::string::npos);

  const auto restore = test::RunGame({"--data-dir", data.string(), "--restore-backup", "2"});
  EXPECT_NE(restore.status, 0);
  EXPECT_NE(restore.output.find("damaged and was not restored"), std::string::npos)
      << restore.output;
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp") == current);
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp.bak1") == current);
  EXPECT_EQ(test::ReadFile(data / "Vyr.sp.bak2").size(), 1000u);
  EXPECT_FALSE(fs::exists(data / "Vyr.sp.bak3"));
  // A generation that does not exist is refused too.
  EXPECT_NE(test::RunGame({"--data-dir", data.string(), "--restore-backup", "3"}).status, 0);
  EXPECT_FALSE(fs::exists(data / "Vyr.sp.bak3"));
}

TEST(Backups, ASaveThatIsALinkStaysALink) {
  const auto dir = test::TempDir();
  const fs::path data = DemoData(dir);
  ASSERT_FALSE(data.empty());
  fs::create_directories(dir / "real");
  fs::rename(data / "Vyr.sp", dir / "real/Vyr.sp");
  fs::create_symlink(dir / "real/Vyr.sp", data / "Vyr.sp");
  const std::string current = test::ReadFile(dir / "real/Vyr.sp");
  const std::string older = SaveWith(current, 700, 1);
  test::WriteFile(dir / "real/Vyr.sp.bak1", older);
  const auto list = test::RunGame({"--data-dir", data.string(), "--list-backups"});
  EXPECT_NE(list.output.find("money 700"), std::string::npos) << list.output;
  const auto r = test::RunGame({"--data-dir", data.string(), "--restore-backup", "1"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(data / "Vyr.sp"));
  EXPECT_TRUE(test::ReadFile(dir / "real/Vyr.sp") == older);
  EXPECT_TRUE(test::ReadFile(dir / "real/Vyr.sp.bak1") == current);
}

TEST(Backups, RestoreChosenInTheSettingsWindowTakesEffectAtTheNextStart) {
  const auto dir = test::TempDir();
  const fs::path data = DemoData(dir);
  ASSERT_FALSE(data.empty());
  // The first start gives the installation its service identity and saves the header.
  ASSERT_EQ(test::RunGame({"--headless", "--data-dir", data.string(), "--frames", "1"}).status, 0);
  const std::string current = test::ReadFile(data / "Vyr.sp");
  const std::string older = SaveWith(current, 700, 1);
  for (const auto& file : FilesIn(data)) {
    if (file.filename().string().starts_with("Vyr.sp.bak")) fs::remove(file);
  }
  test::WriteFile(data / "Vyr.sp.bak1", older);

  // The run backs the file up before its start-up writes it, so the window lists the file as
  // the run found it as generation 1 and the older save as generation 2. At scale 3 (window
  // pixels): F1; Controls folded so that Backups shows; Backups opened; generation 2's
  // Restore, then Restore in the question; F1 again.
  test::WriteFile(dir / "keys.txt",
                  "1 press F1\n3 click 60 122\n6 click 60 191\n9 click 36 242\n"
                  "12 click 322 121\n16 press F1\n");
  const auto chose = test::RunGame({"--headless", "--data-dir", data.string(), "--scale", "3",
                                    "--input", (dir / "keys.txt").string(), "--frames", "20"});
  ASSERT_EQ(chose.status, 0) << chose.output;
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp") == current);  // nothing replaced while running
  EXPECT_EQ(test::ReadFile(data / "Vyr.sp.restore"), "2");

  const auto next = test::RunGame({"--headless", "--data-dir", data.string(), "--frames", "1"});
  ASSERT_EQ(next.status, 0) << next.output;
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp") == older);
  // The save it replaced is still among the generations.
  bool kept = false;
  for (int n = 1; n <= 3; ++n)
    kept |= test::ReadFile(data / fmt::format("Vyr.sp.bak{}", n)) == current;
  EXPECT_TRUE(kept);
  EXPECT_FALSE(fs::exists(data / "Vyr.sp.restore"));
}

// Copies a whole folder over a fresh `to`.
void CopyTree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

TEST(Recording, ReplayOfARecordedSessionEndsInTheSameStateAndSave) {
  const auto dir = test::TempDir();
  const fs::path pristine = DemoData(dir);
  ASSERT_FALSE(pristine.empty());
  // An installation draws its service identity from the system at its first start; a replay
  // runs on the same installation, so both runs start from data that has had that start.
  ASSERT_EQ(test::RunGame({"--headless", "--data-dir", pristine.string(), "--frames", "1"}).status,
            0);
  const fs::path data = dir / "run";
  // START GAME runs the opening (the settings overlay opened and closed, a controller button
  // and F12 on the way); the player talks to the sister, jacks in, walks the field with the
  // fast-forward key held for a while, and saves from the terminal menu's three questions.
  test::WriteFile(dir / "session.txt",
                  "1 press A\n22 press F1\n24 press Escape\n27 pad a\n33 press F12\n"
                  "40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n"
                  "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n"
                  "200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n"
                  "260 hold DOWN 30\n292 hold Tab 10\n292 hold RIGHT 20\n"
                  "320 press START\n324 press UP\n326 press A\n356 press A\n386 press A\n"
                  "416 press A\n446 press A\n456 press B\n");
  const std::string frames = "470";
  CopyTree(pristine, data);
  const auto recorded =
      test::RunGame({"--headless", "--data-dir", data.string(), "--input",
                     (dir / "session.txt").string(), "--record", (dir / "rec.txt").string(),
                     "--frames", frames, "--dump-state", (dir / "first.json").string()});
  ASSERT_EQ(recorded.status, 0) << recorded.output;
  const std::string firstSave = test::ReadFile(data / "Vyr.sp");
  const std::string recording = test::ReadFile(dir / "rec.txt");
  const auto lines = Lines(recording);
  ASSERT_GE(lines.size(), 3u) << recording;
  // No --seed: the recording names the seed the system gave.
  ASSERT_EQ(lines[0].substr(0, 7), "# seed ") << recording;
  EXPECT_EQ(lines[1], "# vyr " VYR_VERSION);
  EXPECT_NE(recording.find("260 hold DOWN 30\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("22 press F1\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("27 pad a\n"), std::string::npos) << recording;

  CopyTree(pristine, data);
  const auto replayed =
      test::RunGame({"--headless", "--data-dir", data.string(), "--seed", lines[0].substr(7),
                     "--input", (dir / "rec.txt").string(), "--frames", frames, "--dump-state",
                     (dir / "second.json").string()});
  ASSERT_EQ(replayed.status, 0) << replayed.output;
  const auto first = Dump(dir / "first.json");
  const auto second = Dump(dir / "second.json");
  EXPECT_EQ(first["RandomState"], second["RandomState"]);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(test::ReadFile(data / "Vyr.sp") == firstSave);
  // The session did what it set out to: it walked the field and saved there.
  EXPECT_EQ(first["GameMode"], kModeField);
  EXPECT_NE(first["PlayerY"], 30 * 2 + 8);
  EXPECT_NE(test::ReadFile(pristine / "Vyr.sp"), firstSave);
}

TEST(Install, InstalledProgramFindsItsAssetsAndReachesTheTitle) {
  const auto dir = test::TempDir();
  const fs::path prefix = dir / "prefix";
  const std::string install =
      fmt::format("cmake --install '{}' --prefix '{}' >'{}' 2>&1", VYR_BUILD_DIR, prefix.string(),
                  (dir / "install.log").string());
  ASSERT_EQ(std::system(install.c_str()), 0) << test::ReadFile(dir / "install.log");
  for (const char* file : {"bin/vyr", "bin/vyr-pack", "share/applications/vyr.desktop",
                           "share/icons/hicolor/48x48/apps/vyr.png", "share/vyr/assets/BGM"}) {
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }
  const fs::path data = DemoData(dir);
  ASSERT_FALSE(data.empty());
  // Started from a folder that has nothing of the game in it.
  fs::create_directories(dir / "elsewhere");
  const std::string run = fmt::format(
      "cd '{}' && '{}' --headless --data-dir '{}' --frames 3 --dump-state '{}' >'{}' 2>&1",
      (dir / "elsewhere").string(), (prefix / "bin/vyr").string(), data.string(),
      (dir / "s.json").string(), (dir / "run.log").string());
  ASSERT_EQ(std::system(run.c_str()), 0) << test::ReadFile(dir / "run.log");
  EXPECT_EQ(Dump(dir / "s.json")["GameMode"], -2);
  const std::string log = test::ReadFile(data / "vyr.log");
  EXPECT_NE(log.find("assets directory: " + (prefix / "share/vyr/assets").string()),
            std::string::npos)
      << log;

  // DESTDIR stages the same tree under another root.
  const std::string staged =
      fmt::format("DESTDIR='{}' cmake --install '{}' --prefix /opt/vyr >>'{}' 2>&1",
                  (dir / "stage").string(), VYR_BUILD_DIR, (dir / "install.log").string());
  ASSERT_EQ(std::system(staged.c_str()), 0) << test::ReadFile(dir / "install.log");
  EXPECT_TRUE(fs::exists(dir / "stage/opt/vyr/bin/vyr"));
  EXPECT_TRUE(fs::exists(dir / "stage/opt/vyr/share/vyr/assets/SFX"));
}

TEST(DataDir, AMissingOrUnwritableFolderNamesTheUsualPlace) {
  const auto dir = test::TempDir();
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  const auto r = test::RunGame({"--headless", "--data-dir", (dir / "absent").string()});
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot be written"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find((dir / "xdg/vyr").string()), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vyr
