// The --dump-state JSON: the game state under the names the design gives it.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace vyr {

nlohmann::json DumpState();
// Writes DumpState() to `path`; false (logged) when the file cannot be written.
bool WriteStateDump(const std::filesystem::path& path);
// Where --dump-turns writes the state after `turn`: `path` with "-TURN" before its extension.
std::filesystem::path TurnDumpPath(const std::filesystem::path& path, int64_t turn);
// After a turn of the main loop or the settings overlay: the --dump-turns file, if this
// number of turns is one of them.
void DumpStateAfterTurn();

}  // namespace vyr
