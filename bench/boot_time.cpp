// Boot time to the title against the time to read the player's two files from disk. The game
// runs headless, where the virtual clock skips the boot's own waits, so what is left is the
// work: loading, decoding and drawing. Start-up without game data is subtracted.
//
//   bench_boot_time [DATA_DIR] [RUNS]   (default build/demo, 20 runs)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Wall time of one headless run of the game with `args` (one frame).
double RunGame(const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(VYR_BINARY)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(VYR_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fmt::print(stderr, "the game failed (status {})\n", WEXITSTATUS(status));
    std::exit(1);
  }
  return Seconds(Clock::now() - start);
}

double ReadFiles(const fs::path& dir) {
  const auto start = Clock::now();
  size_t total = 0;
  for (const char* name : {"Vyr.jar", "Vyr.sp"}) {
    std::ifstream in(dir / name, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    total += size_t(in.gcount());
  }
  if (total == 0) {
    fmt::print(stderr, "no Vyr.jar or Vyr.sp in {}\n", dir.string());
    std::exit(1);
  }
  return Seconds(Clock::now() - start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path source = argc > 1 ? fs::path(argv[1]) : fs::path("build/demo");
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  // A copy, so the runs' unpacking and backups leave the source alone.
  const fs::path dir = fs::temp_directory_path() / fmt::format("vyr-boot-bench-{}", getpid());
  fs::create_directories(dir);
  for (const char* name : {"Vyr.jar", "Vyr.sp"}) fs::copy_file(source / name, dir / name);
  const std::vector<std::string> boot = {"--headless", "--data-dir", dir.string(), "--frames", "1"};
  const std::vector<std::string> bare = {"--headless", "--test-scene", "draw", "--data-dir",
                                         dir.string(), "--frames",     "1"};
  RunGame(boot);  // the first launch unpacks the archive; it is not measured

  std::vector<double> booted, started, read;
  for (int i = 0; i < runs; ++i) {
    booted.push_back(RunGame(boot));
    started.push_back(RunGame(bare));
    read.push_back(ReadFiles(dir));
  }
  const double bootTime = std::max(0.0, Median(booted) - Median(started));
  const double readTime = Median(read);
  fmt::print("boot to the title (start-up subtracted): {:.2f} ms\n", bootTime * 1e3);
  fmt::print("reading Vyr.jar and Vyr.sp: {:.3f} ms\n", readTime * 1e3);
  fmt::print("ratio: {:.1f}\n", bootTime / readTime);
  fs::remove_all(dir);
  return 0;
}
