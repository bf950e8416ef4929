// The --dump-state JSON: the game state under the names the design gives it.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace vyr {

nlohmann::json DumpState();
// Writes DumpState() to `path`; false (logged) when the file cannot be written.
bool WriteStateDump(const std::filesystem::path& path);

}  // namespace vyr
