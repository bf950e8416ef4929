// Scene hand-overs and the hooks of the scenes that join them.
#include "game/scene_flow.h"

#include "game/game_state.h"
#include "game/scene_state.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "runtime/sound.h"

namespace vyr {

SceneHookRecord SceneHooks;
HubSharedRecord HubShared;

void ResetSceneHooks() {
  SceneHooks = SceneHookRecord{};
}

void ResetHubShared() {
  HubShared = HubSharedRecord{};
}

void LoadPlacePicture(int32_t picture) {
  if (SceneHooks.LoadPlacePicture) SceneHooks.LoadPlacePicture(picture);
}

void LoadPlaceData() {
  if (SceneHooks.LoadPlaceData) SceneHooks.LoadPlaceData();
}

void EnterPlace(int32_t place, bool withArrival) {
  if (SceneHooks.EnterPlace) SceneHooks.EnterPlace(place, withArrival);
}

void LoadFieldArea(int32_t area, bool keepPosition) {
  if (SceneHooks.LoadFieldArea) SceneHooks.LoadFieldArea(area, keepPosition);
}

void RebuildPackList() {
  if (SceneHooks.RebuildPackList) SceneHooks.RebuildPackList();
}

void StartEventScript(int32_t bank, int32_t number) {
  if (SceneHooks.StartScript) SceneHooks.StartScript(bank, number);
}

void DrawMessageWindow(bool choiceCursor, bool pageArrow) {
  if (SceneHooks.DrawMessageWindow) SceneHooks.DrawMessageWindow(choiceCursor, pageArrow);
}

int32_t SceneMusic(int32_t mode) {
  if (mode == kModeField && SceneHooks.CurrentAreaMusic) return SceneHooks.CurrentAreaMusic();
  return 3;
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
  LoadFieldArea(Player.CurrentArea, true);
  Progress.MusicNumber = SceneMusic(Scene.GameMode);
  if (Progress.ChapterMarker < 0) {
    StartEventScript(0, 1);
    Progress.MusicNumber = -1;
    Progress.ChapterMarker = 0;
  } else {
    PlayMusic(Progress.MusicNumber);
  }
}

void OpenTerminalMenu() {
  Scene.ReturnMode = Scene.GameMode;
  Scene.GameMode = kModeTerminal;
  if (SceneHooks.ResetTerminalMenu) SceneHooks.ResetTerminalMenu();
  FetchMessage(5, std::nullopt, 3);
}

void ReturnFromSubScene() {
  EnterPlace(Player.CurrentPlace, false);
  Scene.GameMode = Scene.ReturnMode;
}

}  // namespace vyr
