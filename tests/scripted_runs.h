// One headless run of the game checked at several turns: the long roads of the scene tests
// look at a scene where each leg of the road ends, and replaying the road from the start
// for each leg would cost most of their time under the sanitizers.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vyr::test {

// Runs as RunScripted does, to the last of `turns`, and returns the state after each of them
// (the game's --dump-turns), each the state a run of that many turns would have left. A key
// of the script at a turn before a checked one counts for it, so a road's legs are checked
// before the next leg's keys begin.
std::map<int, nlohmann::json> RunScriptedTo(const std::filesystem::path& data,
                                            const std::vector<int>& turns, const std::string& keys,
                                            const std::vector<std::string>& extra = {});

}  // namespace vyr::test
