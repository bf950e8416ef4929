// Test helpers.
#include "test_support.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "config/pc_settings.h"
#include "host/capture.h"
#include "runtime/graphics.h"

namespace vyr::test {

// Gives tests an empty directory, an SDL screen without a visible window, and a way to run the
// game as a child process. Tests that draw in their own process call OffscreenApp first, draw
// through the global ScreenGraphics into its texture, and read the pixels back with ScreenPixels.
// RunScripted instead leaves a key file in the data directory, starts the binary through RunGame,
// and parses the state file the child wrote there.
std::filesystem::path TempDir() {
  // Outside a test (in a suite's set-up) the directory is the suite's, and carries the process
  // id: CTest runs each test in its own process, so several may set up the same suite at once.
  const auto* unit = ::testing::UnitTest::GetInstance();
  const auto* info = unit->current_test_info();
  const auto* suite = unit->current_test_suite();
  std::string name = info    ? std::string(info->test_suite_name()) + "." + info->name()
                     : suite ? std::string(suite->name()) + ".suite-" + std::to_string(getpid())
                             : "misc-" + std::to_string(getpid());
  // Parameterised tests have slashes in their names: "All/Draw.Text/0" becomes "All_Draw.Text_0",
  // one directory instead of three nested ones.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const auto dir = std::filesystem::path(VYR_TEST_TMP) / name;
  // A second call within the same test empties the directory the first one returned.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

AppContext& OffscreenApp(int32_t scale) {
  static AppContext app;
  static int32_t currentScale = 0;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // The driver must be chosen before SDL_Init, and the render hint set before
    // SDL_CreateRenderer.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) ADD_FAILURE() << SDL_GetError();
    TTF_Init();
    app.window = SDL_CreateWindow("test", 0, 0, 240, 240, 0);
    app.renderer = SDL_CreateRenderer(app.window, -1, 0);
    SDL_SetRenderDrawBlendMode(app.renderer, SDL_BLENDMODE_BLEND);
    CreateCanvases(app.renderer);
    SetPresentContext(&app);
  }
  // A change of scale destroys the old texture, so a GraphicsState copied earlier must not be
  // drawn with afterwards.
  if (currentScale != scale) {
    if (app.screenTexture) SDL_DestroyTexture(app.screenTexture);
    app.screenTexture = SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, 240 * scale, 240 * scale);
    app.destination = DestinationRect(false, scale, 0, 0);
    currentScale = scale;
  }
  SetDisplayScale(scale);
  GraphicsState screen;
  screen.scale = float(scale);
  screen.renderer = app.renderer;
  screen.target = app.screenTexture;
  ScreenGraphics.Init(screen);
  // Start each test from a black screen.
  ScreenGraphics.colour() = 0xFF000000;
  // Runs even at an unchanged scale, so calling again clears the screen; the colour stays black
  // until the caller sets one.
  ScreenGraphics.FillRect(0, 0, 240, 240);
  return app;
}

std::vector<uint8_t> ScreenPixels(AppContext& app, int32_t& width, int32_t& height) {
  return ReadScreenPixels(app, width, height);
}

RunResult RunGame(const std::vector<std::string>& args) {
  std::string command = std::string("'") + VYR_BINARY + "'";
  // The quotes keep spaces and shell characters literal; an argument must not itself contain a
  // single quote.
  for (const auto& a : args) command += " '" + a + "'";
  command += " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code: exit code 1 arrives as 256.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

nlohmann::json RunScripted(const std::filesystem::path& data, int turns, const std::string& keys,
                           const std::vector<std::string>& extra) {
  WriteFile(data / "input.txt", keys);
  std::vector<std::string> args = {"--headless",
                                   "--data-dir",
                                   data.string(),
                                   "--frames",
                                   std::to_string(turns),
                                   "--input",
                                   (data / "input.txt").string(),
                                   "--dump-state",
                                   (data / "state.json").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunResult r = RunGame(args);
  // A failed run is recorded but does not stop here; if it left no state file, parsing the empty
  // text throws.
  EXPECT_EQ(r.status, 0) << r.output;
  return nlohmann::json::parse(ReadFile(data / "state.json"));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The stream closes on return, so a child started next sees the whole file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vyr::test
