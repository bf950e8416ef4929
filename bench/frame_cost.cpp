// Runs the game headless on its real scenes (reached from the demo data with scripted keys) and
// on its built-in drawing scenes, at scales 1, 4 and 8, and reports the CPU time one frame
// costs, as a share of the 62.5 ms frame budget.
//
//   bench_frame_cost [FRAMES] [DATA_DIR] [BINARY] [BEFORE_BINARY] [SCENES] [REPEATS]
//   (default 1000 frames, data build/demo, the game built with this program, every scene, one
//   measure of each run; SCENES may be empty)
//
// Real scenes: the title, the hub (the player's room), the field (area 0 after the jack-in),
// the terminal menu (opened with START in the field), the chip selection and the battle (a
// random encounter in area 1, seed 7), a shop (the Net Cafe's counter) and the network menu
// (the ranking attendant's first message; no service is needed for it). Built-in scenes:
// "draw" (some 300 fills and canvas copies), "sprites" (some 400 sheet frames and numbers) and
// "text" (forty lines of text).
//
// Each figure is the CPU time of a run that reaches the scene and stays FRAMES turns in it, less
// that of a run that reaches it and stays one turn: what is left is the scene's own frames. A
// scene the game would leave on its own (the battle, whose viruses win in the end) is measured
// over fewer turns. Every run works on its own copy of the data and must end in the scene, or
// the figure would be another scene's.
//
// With BEFORE_BINARY, every scene is measured with both binaries in turn, in the same run of
// the bench, so both figures see the same machine load.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMs = 62.5;

// Keys by turn, as the demo's road tests press them. "START GAME", A on the opening's messages
// and on the room's arrival: the hub's icon menu from turn 160.
constexpr const char* kOpening =
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n";
// A talk with the sister, then the home computer's jack-in: the field from turn 290.
constexpr const char* kJackIn =
    "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n"
    "200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n";
// Area 0 into area 1, a few steps down there and then back and forth along the path: area 1's
// encounters are rare, and seed 7 meets one there, the chip selection from turn 700.
constexpr const char* kEncounter =
    "300 hold DOWN 42\n345 hold RIGHT 108\n456 hold DOWN 12\n500 hold DOWN 6\n510 hold LEFT 30\n"
    "540 hold RIGHT 28\n600 hold LEFT 28\n660 hold RIGHT 28\n";
// The fourth chip picked and confirmed: the battle from turn 760.
constexpr const char* kFight =
    "705 press RIGHT\n707 press RIGHT\n709 press RIGHT\n711 press A\n"
    "713 press RIGHT\n715 press RIGHT\n717 press A\n";
// Move to the Net Cafe, its arrival message, talk to the shopkeeper and say yes: the shop's
// list from turn 430.
constexpr const char* kShop =
    "160 press A\n162 press DOWN\n164 press A\n262 press A\n"
    "300 press RIGHT\n302 press A\n304 press RIGHT\n306 press A\n346 press A\n386 press A\n";
// Talk to the room's second person, the ranking attendant: the network menu from turn 260.
constexpr const char* kRankingAttendant =
    "230 press RIGHT\n232 press A\n234 press RIGHT\n236 press A\n";

struct Scene {
  const char* name;
  const char* builtIn;  // the --test-scene name, or null for the game on the demo data
  std::string keys;     // scripted keys that reach the scene
  int reach;            // the turn from which the game is in the scene
  int mode;             // GameMode while in it (-2 the title), checked at the end of a run
  long maxFrames;       // turns it stays in the scene without keys, at most
  const char* seed;     // for the random encounter, or null
};

std::vector<Scene> Scenes() {
  const std::string opening = kOpening, field = opening + kJackIn;
  const std::string encounter = field + kEncounter;
  return {
      {"title", nullptr, "", 1, -2, 1L << 30, nullptr},
      {"hub", nullptr, opening, 160, 5, 1L << 30, nullptr},
      {"field", nullptr, field, 290, 3, 1L << 30, nullptr},
      {"terminal", nullptr, field + "300 press START\n", 302, 4, 1L << 30, nullptr},
      {"chips", nullptr, encounter, 700, 2, 1L << 30, "7"},
      {"battle", nullptr, encounter + kFight, 760, 1, 200, "7"},
      {"shop", nullptr, opening + kShop, 430, 7, 1L << 30, nullptr},
      {"network", nullptr, opening + kRankingAttendant, 260, 9, 1L << 30, nullptr},
      {"draw", "draw", "", 0, 0, 1L << 30, nullptr},
      {"sprites", "sprites", "", 0, 0, 1L << 30, nullptr},
      {"text", "text", "", 0, 0, 1L << 30, nullptr},
  };
}

fs::path workDir;

// The game mode in a state dump, or -100 when there is none.
int DumpedMode(const fs::path& dump) {
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const auto at = s.find("\"GameMode\":");
  if (at == std::string::npos) return -100;
  return std::atoi(s.c_str() + at + 11);
}

// CPU seconds (user + system) that one headless run of `binary` takes for `frames` turns.
double RunAndMeasure(const std::string& binary, const Scene& scene, const fs::path& demo, int scale,
                     long frames) {
  const fs::path data = workDir / "data";
  std::error_code ec;
  fs::remove_all(data, ec);
  fs::create_directories(data);
  std::vector<std::string> args = {"--headless",
                                   "--scale",
                                   std::to_string(scale),
                                   "--frames",
                                   std::to_string(frames),
                                   "--data-dir",
                                   data.string(),
                                   "--dump-state",
                                   (workDir / "state.json").string()};
  if (scene.builtIn) {
    args.insert(args.end(), {"--test-scene", scene.builtIn});
  } else {
    fs::copy(demo, data, fs::copy_options::recursive, ec);
    if (ec) {
      fmt::print(stderr, "could not copy {}: {}\n", demo.string(), ec.message());
      std::exit(1);
    }
    std::ofstream(workDir / "keys.txt", std::ios::trunc) << scene.keys;
    args.insert(args.end(), {"--input", (workDir / "keys.txt").string()});
    if (scene.seed) args.insert(args.end(), {"--seed", scene.seed});
  }
  fs::remove(workDir / "state.json", ec);
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fmt::print(stderr, "{} failed on {} at scale {}\n", binary, scene.name, scale);
    std::exit(1);
  }
  if (!scene.builtIn && DumpedMode(workDir / "state.json") != scene.mode) {
    fmt::print(stderr, "{} was not in the {} scene after {} turns (mode {})\n", binary, scene.name,
               frames, DumpedMode(workDir / "state.json"));
    std::exit(1);
  }
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Milliseconds of CPU time per frame of the scene, for each binary: the least of `repeats`
// measures of each run, the binaries taking turns, so that the figures are what the frames cost
// when the machine's other work got least in the way.
std::vector<double> FrameMs(const std::vector<std::string>& binaries, const Scene& scene,
                            const fs::path& demo, int scale, long frames, int repeats) {
  const long first = scene.reach + 1;
  std::vector<double> base(binaries.size(), 1e30), total(binaries.size(), 1e30);
  for (int r = 0; r < repeats; ++r) {
    for (size_t b = 0; b < binaries.size(); ++b) {
      base[b] = std::min(base[b], RunAndMeasure(binaries[b], scene, demo, scale, first));
      total[b] = std::min(total[b], RunAndMeasure(binaries[b], scene, demo, scale, first + frames));
    }
  }
  std::vector<double> ms;
  for (size_t b = 0; b < binaries.size(); ++b) {
    ms.push_back(std::max(0.0, total[b] - base[b]) * 1000.0 / double(frames));
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::max(2L, std::atol(argv[1])) : 1000;
  const fs::path demo = fs::absolute(argc > 2 ? fs::path(argv[2]) : fs::path("build/demo"));
  const std::string binary = argc > 3 ? argv[3] : VYR_BINARY;
  const std::string before = argc > 4 ? argv[4] : "";
  // Only the scenes named, when a comma-separated list is given.
  const std::string only = argc > 5 && *argv[5] ? "," + std::string(argv[5]) + "," : "";
  const int repeats = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;
  if (!fs::exists(demo / "Vyr.jar")) {
    fmt::print(stderr, "no demo data in {} (scripts/make-demo.sh builds it)\n", demo.string());
    return 1;
  }
  workDir = fs::temp_directory_path() / fmt::format("bench_frame_cost-{}", getpid());
  fs::create_directories(workDir);
  // A first launch unpacks Vyr.jar beside it: the runs start from a copy that already holds it.
  const fs::path prepared = workDir / "prepared";
  RunAndMeasure(binary, Scenes()[0], demo, 1, 2);
  fs::rename(workDir / "data", prepared);

  if (before.empty()) {
    fmt::print("{:>9} {:>5} {:>7} {:>14} {:>10}\n", "scene", "scale", "frames", "ms per frame",
               "of budget");
  } else {
    fmt::print("{:>9} {:>5} {:>7} {:>12} {:>10} {:>12} {:>10}\n", "scene", "scale", "frames",
               "before ms", "of budget", "after ms", "of budget");
  }
  for (const Scene& scene : Scenes()) {
    if (!only.empty() && only.find("," + std::string(scene.name) + ",") == std::string::npos) {
      continue;
    }
    const long n = std::min(frames, scene.maxFrames);
    for (int scale : {1, 4, 8}) {
      std::vector<std::string> binaries = {binary};
      if (!before.empty()) binaries.push_back(before);
      const std::vector<double> ms = FrameMs(binaries, scene, prepared, scale, n, repeats);
      const double after = ms[0];
      if (before.empty()) {
        fmt::print("{:>9} {:>5} {:>7} {:>14.3f} {:>9.1f}%\n", scene.name, scale, n, after,
                   100.0 * after / kBudgetMs);
        continue;
      }
      const double old = ms[1];
      fmt::print("{:>9} {:>5} {:>7} {:>12.3f} {:>9.1f}% {:>12.3f} {:>9.1f}%\n", scene.name, scale,
                 n, old, 100.0 * old / kBudgetMs, after, 100.0 * after / kBudgetMs);
    }
  }
  std::error_code ec;
  fs::remove_all(workDir, ec);
  return 0;
}
