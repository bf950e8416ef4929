// Start-up step 14: making sure the player's files are there and Vyr.jar is unpacked.
#pragma once

namespace vyr {

// Which of the game files are present in the data directory.
struct GameFilesPresent {
  bool tree = false;     // Vyr/ is a directory
  bool archive = false;  // Vyr.jar is a file
  bool save = false;     // Vyr.sp is a file
};
GameFilesPresent CheckGameFiles();

// Unpacks Vyr.jar into Vyr/ when the tree is missing. Missing files go to AwaitGameFiles; a
// failed unpacking tells the player and ends the run.
void PrepareGameFiles();

// The file-check screen, which waits until Vyr.jar and Vyr.sp are present. Without a window
// to draw in, this names what is missing and ends the run with status 1.
void AwaitGameFiles(const GameFilesPresent& present);

// Ends the run with status 1, telling the player which of the two files are missing.
[[noreturn]] void EndForMissingGameFiles(const GameFilesPresent& present);

}  // namespace vyr
