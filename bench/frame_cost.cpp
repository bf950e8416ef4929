// Runs the game headless on the title and on its built-in drawing scenes at scales 1, 4 and 8
// and reports the CPU time one frame costs, as a share of the 62.5 ms frame budget.
//
//   bench_frame_cost [FRAMES] [DATA_DIR] [BINARY]
//   (default 1000 frames, data build/demo, the game built with this program)
//
// Scenes: the title (on the demo data), "draw" (some 300 fills and canvas copies), "sprites"
// (some 400 sheet frames and numbers) and "text" (forty lines of text). Each figure is the
// run's CPU time less that of a one-frame run of the same scene (start-up and boot).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

namespace fs = std::filesystem;

// CPU seconds (user + system) that one headless run of the game takes.
const char* binary = VYR_BINARY;

double RunAndMeasure(const std::string& scene, const fs::path& data, int scale, long frames) {
  std::vector<std::string> args = {
      "--headless",          "--data-dir", data.string(),         "--scale",
      std::to_string(scale), "--frames",   std::to_string(frames)};
  if (scene != "title") args.insert(args.end(), {"--test-scene", scene});
  std::vector<char*> argv = {const_cast<char*>(binary)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(binary, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fmt::print(stderr, "the game failed on {} at scale {}\n", scene, scale);
    std::exit(1);
  }
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::max(2L, std::atol(argv[1])) : 1000;
  const fs::path demo = argc > 2 ? fs::path(argv[2]) : fs::path("build/demo");
  if (argc > 3) binary = argv[3];
  if (!fs::exists(demo / "Vyr.jar")) {
    fmt::print(stderr, "no demo data in {} (scripts/make-demo.sh builds it)\n", demo.string());
    return 1;
  }
  fmt::print("{:>8} {:>5} {:>10} {:>14} {:>10}\n", "scene", "scale", "cpu s", "ms per frame",
             "of budget");
  for (const std::string scene : {"title", "draw", "sprites", "text"}) {
    const fs::path data = scene == "title" ? demo : fs::path("/tmp");
    for (int scale : {1, 4, 8}) {
      const double base = RunAndMeasure(scene, data, scale, 1);
      const double total = RunAndMeasure(scene, data, scale, frames);
      const double perFrameMs = (total - base) * 1000.0 / double(frames - 1);
      fmt::print("{:>8} {:>5} {:>10.2f} {:>14.3f} {:>9.1f}%\n", scene, scale, total, perFrameMs,
                 100.0 * perFrameMs / 62.5);
    }
  }
  return 0;
}
