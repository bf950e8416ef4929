// The game files at start-up: presence, and unpacking the archive on the first launch.
#include "host/game_files.h"

#include <string>
#include <system_error>

#include "host/file_check.h"
#include "resources/archive.h"
#include "runtime/graphics.h"
#include "resources/fatal_error.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace vyr {
namespace fs = std::filesystem;

// Makes sure the handset files are in place before the game loads. PrepareGameFiles drives the
// rest: it checks what is there, lets AwaitGameFiles ask for what is missing, checks again and
// unpacks the archive if there is no tree yet.
GameFilesPresent CheckGameFiles() {
  // With an error code these calls do not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  GameFilesPresent present;
  present.tree = fs::is_directory(DataPath("Vyr"), ec);
  present.archive =
      fs::exists(DataPath("Vyr.jar"), ec) && !fs::is_directory(DataPath("Vyr.jar"), ec);
  present.save = fs::exists(DataPath("Vyr.sp"), ec) && !fs::is_directory(DataPath("Vyr.sp"), ec);
  return present;
}

void AwaitGameFiles(const GameFilesPresent& present) {
  if (AppContext* app = PresentContext()) {
    RunFileCheck(*app);
    return;
  }
  EndForMissingGameFiles(present);
}

void EndForMissingGameFiles(const GameFilesPresent& present) {
  std::string missing;
  // Each name brings its own leading space, so the list can follow the colon directly in both
  // messages.
  if (!present.archive) missing += " Vyr.jar";
  if (!present.save) missing += " Vyr.sp";
  EndWithFatalError({fmt::format("Game files missing in {}:{}", DataDir().string(), missing),
                     fmt::format("The game needs the files Vyr.jar and Vyr.sp from your handset "
                                 "in {}. Missing:{}.",
                                 DataDir().string(), missing)});
}

void PrepareGameFiles() {
  GameFilesPresent present = CheckGameFiles();
  // Once the tree is unpacked, Vyr.jar itself is no longer needed.
  if (present.tree && present.save) return;
  if (!(present.archive && present.save)) {
    AwaitGameFiles(present);
    // The earlier result is out of date after the wait, and a tree that was already there needs no
    // unpacking.
    present = CheckGameFiles();
    if (present.tree && present.save) return;
  }
  if (auto error = ExtractArchive(DataPath("Vyr.jar"), DataPath("Vyr"))) {
    EndWithFatalError(*error);
  }
}

}  // namespace vyr
