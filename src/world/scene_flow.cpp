// Scene hand-overs between the title, the field, the hub, the sub-scenes and the menu, and
// the chapter install that the title starts.
#include "world/scene_flow.h"

#include "world/field.h"
#include "world/hub.h"
#include "scripts/scripts.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"

#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"
#include "runtime/sound.h"

namespace vyr {

// Moves the game between scenes by setting Scene.GameMode, with Scene.ReturnMode holding the scene
// to go back to. ContinueGame loads the save and enters its place and area again, and
// InstallNextChapter prepares the state for the next chapter. The two meet in
// Progress.ChapterMarker: the install sets it to -1, and ContinueGame then starts the opening
// script and sets it to 0.
HubSharedRecord HubShared;

void ResetHubShared() {
  HubShared = HubSharedRecord{};
}

int32_t SceneMusic(int32_t mode) {
  return mode == kModeField ? CurrentAreaMusic() : 3;
}

void AddSceneFlowNewGameSteps() {
  AddNewGameStep([] { LoadPlaceData(); });
}

void ContinueGame() {
  StopAllSound();
  LoadGame();
  LoadPlaceData();
  EnterPlace(Player.CurrentPlace, false);
  RebuildOwnedItems();
  Scene.GameMode = Scene.ReturnMode;
  if (Scene.GameMode == kModeLocationHub) EnterPlace(Player.CurrentPlace, true);
  LoadArea(Player.CurrentArea, true);
  Progress.MusicNumber = SceneMusic(Scene.GameMode);
  if (Progress.ChapterMarker < 0) {
    StartScript(1, 0);
    Progress.MusicNumber = -1;
    Progress.ChapterMarker = 0;
  } else {
    PlayMusic(Progress.MusicNumber);
  }
}

void OpenTerminalMenu() {
  // Taken before GameMode is overwritten, or the calling scene would be lost.
  Scene.ReturnMode = Scene.GameMode;
  Scene.GameMode = kModeTerminal;
  SceneRequests.ResetTerminalMenu = true;
  FetchMessage(5, std::nullopt, 3);
}

void ReturnFromSubScene() {
  EnterPlace(Player.CurrentPlace, false);
  Scene.GameMode = Scene.ReturnMode;
}

bool InstallNextChapter() {
  // Flushed before the install starts, so the mark is already set while the install runs.
  Store.ScratchpadHeader[kHeaderInstalling] = 1;
  FlushHeader();
  // Worked out before the counter moves: from a counter of 2, InstallScenario gets 3 and the
  // counter is raised to 3.
  const int32_t chapter = Progress.ChapterCounter + 1;
  const bool done = InstallAndSave([chapter] { InstallScenario(chapter); },
                                   [] {
                                     Progress.ChapterCounter += 1;
                                     Player.CurrentPlace = 0;
                                     Scene.ReturnMode = kModeLocationHub;
                                     Progress.MusicNumber = -1;
                                     LoadPlaceData();
                                     Progress.ChapterMarker = -1;
                                     return SaveGame(false);
                                   });
  if (!done) {
    // The install put the game state back as it was, header word 39 included.
    LogWarn("Chapter {} could not be installed", chapter);
    return false;
  }
  Progress.MusicNumber = 0;
  Store.ScratchpadHeader[kHeaderInstalling] = 0;
  FlushHeader();
  return true;
}

}  // namespace vyr
