// Game data for tests, made by the content builder from a manifest and loaded the way the
// game's start-up loads it (scratchpad, header, segments, unpacked archive, resource index).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace vyr::test {

// Builds `manifest` with vyr-pack into `dir`/out, unpacks Vyr.jar into `dir`/out/Vyr, makes
// `dir`/out the data directory and loads everything into the stores, after resetting the
// store, the resource index, the messages, the game state and the installer state. Returns
// an empty string on success, else what failed (with the builder's output).
std::string LoadPackedContent(const nlohmann::json& manifest, const std::filesystem::path& dir);

// Runs the builder's command line; returns its exit status and output.
int RunVyrPack(const std::string& args, std::string& output);

}  // namespace vyr::test
