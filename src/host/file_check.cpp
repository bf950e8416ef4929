// The file-check screen: what is missing, drawn until a key press finds both files.
#include "host/file_check.h"

#include "host/game_files.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/key_wait.h"
#include "runtime/text.h"

namespace vyr {

// Draws the list of missing files, shows it, waits for a key and starts again until both files are
// there.
void RunFileCheck(AppContext& app) {
  for (;;) {
    ScreenGraphics.colour() = kBlack;
    ScreenGraphics.FillRect(0, 0, 240, 240);
    const GameFilesPresent present = CheckGameFiles();
    int32_t y = 16;
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom("Looking for Vyr Assets...", 0, y);
    ScreenGraphics.colour() = kRed;
    // y grows only when a line is drawn, so the text closes up: with both files missing the prompt
    // is at 61, with one missing at 46.
    if (!present.archive) DrawStringBottom("Add Vyr.jar to the exe directory.", 0, y += 15);
    if (!present.save) DrawStringBottom("Add Vyr.sp to the exe directory.", 0, y += 15);
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom("Press any key to check again.", 0, y += 15);
    PresentNow();
    if (!WaitForAnyKey(app, 10)) EndForMissingGameFiles(present);
    // This tests the result from before the key press, so files added during the wait are noticed
    // on the next pass, after one more key.
    if (present.archive && present.save) return;
  }
}

}  // namespace vyr
