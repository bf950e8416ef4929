// Command-line options of the game binary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vyr {

struct CommandLine {
  std::filesystem::path dataDir = ".";
  std::filesystem::path assetsDir;  // empty: found next to the program
  bool headless = false;
  std::optional<int32_t> scale;
  std::optional<int64_t> frames;
  std::optional<uint64_t> seed;
  std::optional<std::filesystem::path> inputFile;
  std::optional<std::filesystem::path> captureDir;
  std::optional<std::set<int64_t>> captureFrames;  // absent: every turn
  std::optional<std::filesystem::path> dumpState;
  // --dump-turns: turns after which the state is also written, beside the --dump-state file,
  // so that one run shows a scene at several points of its road.
  std::set<int64_t> dumpTurns;
  std::string testScene;  // a built-in scene for benchmarks and tests ("draw", "sound:L")
  std::optional<std::filesystem::path> recordFile;  // --record: the session's input is written here
  bool listBackups = false;
  bool checkOnline = false;
  std::optional<int32_t> restoreBackup;
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad option returns false with a message in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

std::string UsageText();

// The options of this run (set once by the entry point).
const CommandLine& Options();
void SetOptions(const CommandLine& options);

}  // namespace vyr
