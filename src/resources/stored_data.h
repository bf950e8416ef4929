// The boot's reading of the stored game data, in one call for the start-up to make before the
// boot sequence proper draws anything.
#pragma once

namespace vyr {

// Header words and auxiliary table, the data segments, the resource index, and the backup
// generations of Vyr.sp, which must be taken before the boot first writes the file. A damaged
// segment or a missing data tree ends the run without writing anything.
void LoadStoredGameData();

}  // namespace vyr
