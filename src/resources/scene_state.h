// Scene control: which scene runs this frame and how scenes hand over to each other.
#pragma once

#include <cstdint>
#include <string>

namespace vyr {

// GameMode values of the scenes.
enum SceneMode : int32_t {
  kModeTitle = -2,
  kModeBattle = 1,
  kModeChipSelect = 2,
  kModeField = 3,
  kModeTerminal = 4,
  kModeLocationHub = 5,
  kModeRequestBoard = 6,
  kModeShop = 7,
  kModeChipTrader = 8,
  kModeNetworkMenu = 9,
  kModeItemTuner = 10,
};

struct SceneControl {
  int32_t GameMode = kModeTitle;
  int32_t ReturnMode = 0;     // the scene to resume after a battle, the menu or a sub-scene
  int32_t DialogueState = 0;  // 0 none, 1 script dialogue, 2 system message
  int32_t ChoiceMode = 0;     // 0 no choice, 1 first option, 2 second option
  int32_t SceneRequest = 0;   // set by script scene commands, read when the script ends
  // The in-game options run in place of the title or the terminal menu: 0 closed, 1 or 2
  // opened by the title or the menu, 11 or 12 once running.
  int32_t OptionsOpen = 0;
  // The text argument of the title's dialogue step 10, filled by the scenes that lead there.
  std::string SharedText;
};
extern SceneControl Scene;

void ResetSceneControl();

// A battle asked for by a scene below the battle (the field, the hub, an event script). The
// asker fills it and sets GameMode to the battle; the battle scene reads it on its first
// frame, sets the battle up from it and clears it.
struct BattleRequestRecord {
  bool Pending = false;
  int32_t Encounter = 0;   // encounter number
  int32_t BattleKind = 0;  // 0 a random encounter, others as the battle defines them
  int32_t WaveRow = 0, WaveIndex = 0;
};

// Hand-overs to scenes above the game layer, which the game layer cannot call: the asker
// sets a request and GameMode, the scene that runs next reads and clears it.
struct SceneRequestRecord {
  BattleRequestRecord BattleRequest;
  // Set when the terminal menu is opened; the menu resets itself on entry and clears it.
  bool ResetTerminalMenu = false;
};
extern SceneRequestRecord SceneRequests;

void ResetSceneRequests();

}  // namespace vyr
