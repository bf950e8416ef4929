// Scene hand-overs between the title, the field, the hub, the sub-scenes and the menu.
#include "game/scene_flow.h"

#include "game/field.h"
#include "game/hub.h"
#include "game/scripts.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"

#include "resources/messages.h"
#include "resources/save_record.h"
#include "runtime/sound.h"

namespace vyr {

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
  // Has to come before SceneMusic, which in the field asks for the loaded area's music number.
  // Passing true keeps the player's coordinates instead of moving them to an entry point.
  LoadArea(Player.CurrentArea, true);
  Progress.MusicNumber = SceneMusic(Scene.GameMode);
  // A negative marker means the chapter's opening script has yet to run. Setting it to 0 lets the
  // next continue take the music branch.
  if (Progress.ChapterMarker < 0) {
    StartScript(1, 0);
    Progress.MusicNumber = -1;
    Progress.ChapterMarker = 0;
  } else {
    PlayMusic(Progress.MusicNumber);
  }
}

void OpenTerminalMenu() {
  // Saved before GameMode is overwritten, since ReturnFromSubScene and ContinueGame both take the
  // mode to resume from ReturnMode.
  Scene.ReturnMode = Scene.GameMode;
  Scene.GameMode = kModeTerminal;
  SceneRequests.ResetTerminalMenu = true;
  FetchMessage(5, std::nullopt, 3);
}

void ReturnFromSubScene() {
  EnterPlace(Player.CurrentPlace, false);
  Scene.GameMode = Scene.ReturnMode;
}

}  // namespace vyr
