// The --dump-state JSON: the game state under the names the design gives it.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace vyr {

nlohmann::json DumpState();
// The field's keys (dump_world.cpp).
void DumpField(nlohmann::json& j);
// Writes DumpState() to `path`; false (logged) when the file cannot be written.
bool WriteStateDump(const std::filesystem::path& path);

}  // namespace vyr
