// One headless run of the game checked at several turns.
#include "scripted_runs.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "host/state_dump.h"
#include "test_support.h"

namespace vyr::test {

std::map<int, nlohmann::json> RunScriptedTo(const std::filesystem::path& data,
                                            const std::vector<int>& turns, const std::string& keys,
                                            const std::vector<std::string>& extra) {
  std::map<int, nlohmann::json> states;
  // The largest turn is dereferenced below, which needs at least one element.
  if (turns.empty()) return states;
  const auto dump = data / "state.json";
  std::string list;
  for (const int t : turns) {
    list += (list.empty() ? "" : ",") + std::to_string(t);
    // Clear a dump left by an earlier run in the same directory, or it could pass for this run's
    // state.
    std::filesystem::remove(TurnDumpPath(dump, t));
  }
  std::vector<std::string> args = {"--dump-turns", list};
  args.insert(args.end(), extra.begin(), extra.end());
  // The turns may come in any order: {370, 170} still runs to 370.
  RunScripted(data, *std::max_element(turns.begin(), turns.end()), keys, args);
  for (const int t : turns) {
    const auto text = ReadFile(TurnDumpPath(dump, t));
    EXPECT_FALSE(text.empty()) << "no state dumped after turn " << t;
    // An empty dump fails the test but still gets a null entry, so the remaining turns are read
    // too.
    states[t] = text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }
  return states;
}

}  // namespace vyr::test
