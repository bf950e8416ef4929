// How scenes hand over: the continue transition from the title, the terminal menu and the
// return from sub-scenes, and the hooks through which the scenes of the place hub, the field,
// the event scripts and the message window join the flow as they are built.
#pragma once

#include <cstdint>

namespace vyr {

// Operations that belong to scenes built elsewhere. Each is optional: an unconnected hook does
// nothing (a draw draws nothing, a load loads nothing), so the flow runs before they exist.
struct SceneHookRecord {
  void (*LoadPlacePicture)(int32_t picture) = nullptr;
  // The installed scenario's place data and its two tables (the continue transition's loads).
  void (*LoadPlaceData)() = nullptr;
  void (*EnterPlace)(int32_t place, bool withArrival) = nullptr;
  // Loads the field area; keepPosition leaves PlayerX and PlayerY as they are.
  void (*LoadFieldArea)(int32_t area, bool keepPosition) = nullptr;
  int32_t (*CurrentAreaMusic)() = nullptr;  // the loaded area's music number
  void (*RebuildPackList)() = nullptr;      // the terminal menu's pack list
  void (*StartScript)(int32_t bank, int32_t number) = nullptr;
  // The message window over the screen, with the choice cursor or the page arrow.
  void (*DrawMessageWindow)(bool choiceCursor, bool pageArrow) = nullptr;
  void (*RunOptionsStep)() = nullptr;  // the in-game options in place of the title
  void (*ResetTerminalMenu)() = nullptr;
};
extern SceneHookRecord SceneHooks;
void ResetSceneHooks();

// State that the hub owns but the title reads: sub-state 3 asks the title for the ending.
struct HubSharedRecord {
  int32_t HubSubState = 0;
};
extern HubSharedRecord HubShared;
void ResetHubShared();

inline constexpr int32_t kHubSubStateEnding = 3;

// The hooks, called when connected.
void LoadPlacePicture(int32_t picture);
void LoadPlaceData();
void EnterPlace(int32_t place, bool withArrival);
void LoadFieldArea(int32_t area, bool keepPosition);
void RebuildPackList();
void StartEventScript(int32_t bank, int32_t number);
void DrawMessageWindow(bool choiceCursor, bool pageArrow);
// Music number of the scene `mode`: the area's music in the field, otherwise track 3.
int32_t SceneMusic(int32_t mode);

// A new game ends by reloading the installed scenario's place data (start-up adds the step).
void AddSceneFlowNewGameSteps();

// "START GAME": the saved game resumes in its ReturnMode; a chapter whose opening is still to
// run starts script 1 of bank 0 instead of the music.
void ContinueGame();
// START in the field or the hub.
void OpenTerminalMenu();
// Leaving a shop, the chip trader or the board: back to ReturnMode in the current place.
void ReturnFromSubScene();

}  // namespace vyr
