// Runs the game headless on its drawing-heavy test scene at several scales and reports the CPU
// time one frame costs, as a share of the 62.5 ms frame budget.
//
//   bench_frame_cost [FRAMES]       (default 3000 frames per scale)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

// CPU seconds (user + system) that one headless run of the game takes.
double RunAndMeasure(int scale, long frames) {
  const std::string scaleText = std::to_string(scale), framesText = std::to_string(frames);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const char* dataDir = "/tmp";
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(VYR_BINARY, VYR_BINARY, "--headless", "--test-scene", "draw", "--data-dir", dataDir,
          "--scale", scaleText.c_str(), "--frames", framesText.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fmt::print(stderr, "the game failed at scale {}\n", scale);
    std::exit(1);
  }
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 3000;
  // Start-up alone, to subtract it from the per-frame figure.
  fmt::print("{:>5} {:>12} {:>14} {:>10}\n", "scale", "cpu s", "ms per frame", "of budget");
  for (int scale : {1, 4, 8}) {
    const double base = RunAndMeasure(scale, 1);
    const double total = RunAndMeasure(scale, frames);
    const double perFrameMs = (total - base) * 1000.0 / double(frames - 1);
    fmt::print("{:>5} {:>12.2f} {:>14.3f} {:>9.1f}%\n", scale, total, perFrameMs,
               100.0 * perFrameMs / 62.5);
  }
  return 0;
}
