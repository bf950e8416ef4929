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

// The same for the demo content as it stands in the source tree (content/demo), built into
// `dir`/out.
std::string LoadDemoContent(const std::filesystem::path& dir);

// Loads a data folder built already (Vyr.sp and Vyr.jar) the same way, unpacking the archive
// into `data`/Vyr.
std::string LoadBuiltData(const std::filesystem::path& data);

// Runs a shell command line; `output` becomes its output (stderr too) and its exit status is
// returned (-1 when it could not run or did not exit).
int RunCommand(const std::string& command, std::string& output);

// The quoted path of one of the build's tools, e.g. "vyr-battle-sim".
std::string ToolCommand(const std::string& tool);

// Runs the builder's command line; returns its exit status and output.
int RunVyrPack(const std::string& args, std::string& output);

// Runs `vyr-pack VERB SOURCE --out OUT EXTRA` through a cache of finished outputs shared by
// every test process of the build tree: most tests build the same few data sets, and under the
// sanitizers the demo's build costs seconds each time. The cache key covers the verb and extra
// arguments, every file under `source` (names and bytes) and the builder binary itself, so an
// edit of the content or a rebuilt builder never serves a stale copy. `out` receives a private
// copy the test may change, beside what it holds already. A failed build is not cached.
// Returns the builder's status, with its output when it ran.
int PackCached(const std::string& verb, const std::filesystem::path& source,
               const std::filesystem::path& out, const std::string& extra, std::string& output);

// The cache key of a build: the same for two folders of the same files, wherever they lie.
std::string PackCacheKey(const std::string& verb, const std::filesystem::path& source,
                         const std::string& extra);

}  // namespace vyr::test
