// Program-wide logging. Everything logged goes to the SDL log (stderr) and to vyr.log in the
// data directory, so a player can attach one file to a bug report. No SDL types appear here:
// game code logs through these calls.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace vyr {

enum class LogLevel { Info, Warn, Error, Critical };
// SDL's log categories, for the few messages that name one.
enum class LogCategory { Application = 0, Error = 1, Assert = 2, System = 3, Video = 6 };

// Starts vyr.log afresh at `path` with `banner` at the top, followed by whatever was logged
// before it was opened.
void OpenLogFile(const std::filesystem::path& path, std::string_view banner);
void CloseLogFile();
// Drops every message (still formatted by the callers) instead of printing and writing it:
// for the fuzz targets, whose inputs fail on purpose thousands of times a second and would
// spend most of their time in the log's writes.
void SetLogQuiet(bool quiet);

void LogMessage(LogLevel level, std::string_view text,
                LogCategory category = LogCategory::Application);
// Messages that the game prints to standard output (archive extraction, configuration reader):
// printed there and copied into vyr.log.
void LogStdout(std::string_view text);
// Logs `text` at warning priority only the first time `key` is seen since the log file was
// opened: for caller errors that would otherwise repeat every frame.
void LogWarnOnce(std::string_view key, std::string_view text);

template <class... A>
void LogInfo(fmt::format_string<A...> f, A&&... a) {
  LogMessage(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogWarn(fmt::format_string<A...> f, A&&... a) {
  LogMessage(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogError(fmt::format_string<A...> f, A&&... a) {
  LogMessage(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace vyr
