// How scenes hand over: the continue transition from the title, the chapter install of its
// update, the terminal menu and the return from sub-scenes.
#pragma once

#include <cstdint>

namespace vyr {

// State that the hub owns but the title reads: sub-state 3 asks the title for the ending.
struct HubSharedRecord {
  int32_t HubSubState = 0;
};
extern HubSharedRecord HubShared;
void ResetHubShared();

inline constexpr int32_t kHubSubStateEnding = 3;

// Music number of the scene `mode`: the area's music in the field, otherwise track 3.
int32_t SceneMusic(int32_t mode);

// A new game ends by reloading the installed scenario's place data (start-up adds the step).
void AddSceneFlowNewGameSteps();

// "START GAME": the saved game resumes in its ReturnMode; a chapter whose opening is still to
// run starts script 1 of bank 0 instead of the music.
void ContinueGame();
// The title's update: the next chapter is installed and saved together, or not at all (the
// game state and the file stay as they were). Header word 39 marks the install while it runs.
bool InstallNextChapter();
// START in the field or the hub: the terminal menu opens and resets itself on entry.
void OpenTerminalMenu();
// Leaving a shop, the chip trader or the board: back to ReturnMode in the current place.
void ReturnFromSubScene();

}  // namespace vyr
