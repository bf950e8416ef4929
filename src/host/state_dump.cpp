// Collects the state of every subsystem into one JSON object, one part per subsystem.
#include "host/state_dump.h"

#include <fstream>

#include "host/options.h"
#include "host/state_dump_parts.h"
#include "runtime/frame.h"
#include "runtime/log.h"

namespace vyr {

nlohmann::json DumpState() {
  nlohmann::json j;
  DumpScenes(j);
  DumpRuntime(j);
  DumpStore(j);
  DumpWorld(j);
  DumpField(j);
  DumpBootTables(j);
  DumpTitle(j);
  DumpHub(j);
  DumpBattle(j);
  DumpBattleScene(j);
  DumpOnline(j);
  DumpMenu(j);
  DumpSubScenes(j);
  DumpNetwork(j);
  return j;
}

bool WriteStateDump(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << DumpState().dump(2) << '\n';
  out.close();
  if (!out) {
    LogError("Could not write the state dump to {}", path.string());
    return false;
  }
  return true;
}

std::filesystem::path TurnDumpPath(const std::filesystem::path& path, int64_t turn) {
  auto name = path.stem();
  name += "-" + std::to_string(turn);
  name += path.extension();
  return path.parent_path() / name;
}

void DumpStateAfterTurn() {
  const CommandLine& options = Options();
  // Frame.LoopTurn is the number of turns done, the count --frames compares with.
  if (options.dumpState && options.dumpTurns.count(Frame.LoopTurn)) {
    WriteStateDump(TurnDumpPath(*options.dumpState, Frame.LoopTurn));
  }
}

}  // namespace vyr
