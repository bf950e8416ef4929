// Loading the stored game data at boot.
#include "resources/stored_data.h"

#include "resources/resource_index.h"
#include "resources/scratchpad.h"

namespace vyr {

void LoadStoredGameData() {
  LoadHeader();
  LoadDataSegments();
  BuildResourceIndex();
  BackUpScratchpadFile();
}

}  // namespace vyr
