// Logging through SDL's log, mirrored into vyr.log.
#include "runtime/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include <SDL.h>

namespace vyr {
namespace {

// The audio library logs from its own thread, so the file is guarded.
std::mutex logMutex;
std::FILE* logFile = nullptr;
std::set<std::string, std::less<>> warnedKeys;
// Lines logged before the file is opened (the settings are read before the log file can be
// named), written out right after the banner. Bounded so a runaway logger cannot grow it.
std::vector<std::string> pendingLines;
constexpr size_t kMaxPendingLines = 1000;
std::atomic<bool> quietLog{false};

void WriteToFile(std::string_view prefix, std::string_view text) {
  std::lock_guard lock(logMutex);
  if (!logFile) {
    if (pendingLines.size() < kMaxPendingLines)
      pendingLines.push_back(fmt::format("{}{}", prefix, text));
    return;
  }
  fmt::print(logFile, "{}{}\n", prefix, text);
  std::fflush(logFile);
}

const char* PriorityName(SDL_LogPriority priority) {
  switch (priority) {
    case SDL_LOG_PRIORITY_VERBOSE:
      return "VERBOSE";
    case SDL_LOG_PRIORITY_DEBUG:
      return "DEBUG";
    case SDL_LOG_PRIORITY_INFO:
      return "INFO";
    case SDL_LOG_PRIORITY_WARN:
      return "WARN";
    case SDL_LOG_PRIORITY_ERROR:
      return "ERROR";
    case SDL_LOG_PRIORITY_CRITICAL:
      return "CRITICAL";
    default:
      return "LOG";
  }
}

// Every SDL log line, ours and the libraries', passes here.
void LogOutput(void*, int, SDL_LogPriority priority, const char* message) {
  fmt::print(stderr, "{}: {}\n", PriorityName(priority), message);
  WriteToFile(fmt::format("{}: ", PriorityName(priority)), message);
}

void InstallOutputOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SDL_LogSetOutputFunction(LogOutput, nullptr);
}

}  // namespace

void OpenLogFile(const std::filesystem::path& path, std::string_view banner) {
  InstallOutputOnce();
  std::lock_guard lock(logMutex);
  if (logFile) std::fclose(logFile);
  logFile = std::fopen(path.string().c_str(), "w");
  if (logFile) {
    fmt::print(logFile, "{}\n", banner);
    for (const auto& line : pendingLines) fmt::print(logFile, "{}\n", line);
    std::fflush(logFile);
  }
  pendingLines.clear();
  // A fresh log names each repeated fault again, once.
  warnedKeys.clear();
}

void CloseLogFile() {
  std::lock_guard lock(logMutex);
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
}

void SetLogQuiet(bool quiet) {
  quietLog = quiet;
}

void LogMessage(LogLevel level, std::string_view text, LogCategory category) {
  if (quietLog) return;
  InstallOutputOnce();
  const std::string line(text);
  const int c = static_cast<int>(category);
  switch (level) {
    case LogLevel::Info:
      SDL_LogInfo(c, "%s", line.c_str());
      break;
    case LogLevel::Warn:
      SDL_LogWarn(c, "%s", line.c_str());
      break;
    case LogLevel::Error:
      SDL_LogError(c, "%s", line.c_str());
      break;
    case LogLevel::Critical:
      SDL_LogCritical(c, "%s", line.c_str());
      break;
  }
}

void LogStdout(std::string_view text) {
  if (quietLog) return;
  fmt::print("{}\n", text);
  std::fflush(stdout);
  WriteToFile("", text);
}

void LogWarnOnce(std::string_view key, std::string_view text) {
  {
    std::lock_guard lock(logMutex);
    if (!warnedKeys.emplace(key).second) return;
  }
  LogMessage(LogLevel::Warn, text);
}

}  // namespace vyr
