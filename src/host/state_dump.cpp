// Collects the state of every subsystem into one JSON object, one part per subsystem.
#include "host/state_dump.h"

#include <fstream>

#include "host/state_dump_parts.h"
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

}  // namespace vyr
