// The whole-world reset: each layer's records, bottom to top.
#include "host/reset_state.h"

#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "config/pc_settings.h"
#include "config/settings_overlay.h"
#include "boot/boot.h"
#include "boot/boot_tables.h"
#include "world/field.h"
#include "world/hub.h"
#include "scripts/message_window.h"
#include "network/network_menu.h"
#include "world/scene_flow.h"
#include "scripts/scripts.h"
#include "subscenes/subscenes.h"
#include "title/title.h"
#include "menu/menu_state.h"
#include "online/online_state.h"
#include "resources/game_state.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/resource_index.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/script_banks.h"
#include "resources/skill_effects.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/sound.h"

namespace vyr {

// Puts the shared state records back to their start values in one pass. Those reachable as plain
// structs are overwritten with a freshly constructed value, which also covers fields added to them
// later; the others go through a reset function of their own. A new subsystem that keeps state
// needs its line here, or what one test leaves behind is still there for the next.
void ResetAllState() {
  // src/runtime
  Frame = FrameState{};
  Input = InputState{};
  ResetKeyBindings();
  ResetSound();
  // src/config
  PcSettings = PcSettingsRecord{};
  ResetSettingsOverlay();
  // src/resources
  ResetScratchpadStore();
  ResetResources();
  ResetMessages();
  ResetGameState();
  // The tables need this call of their own because ResetGameState keeps them; without it, tables
  // decoded earlier would outlast the whole-world reset.
  ResetBootTables();
  ResetSkillEffects();
  ResetSceneControl();
  ResetSceneRequests();
  ResetInstallerState();
  ResetSaveRecordState();
  ResetScriptBankCache();
  // src/boot, src/scripts, src/world, src/subscenes
  ResetBoot();
  ResetGameTables();
  ResetScripts();
  ResetMessageWindow();
  ResetHubShared();
  ResetHub();
  ResetPlaceData();
  ResetPlacePictures();
  ResetField();
  ResetSubScenes();
  // src/battle
  ResetBattleState();
  BattleEnvironment = BattleEnvironmentRecord{};
  ResetBattleSceneState();
  // src/menu
  ResetTerminalMenu();
  // src/online, src/network
  ResetRanking();
  ResetRankingSeries();
  ResetNetworkMenu();
  // src/title
  ResetTitle();
}

}  // namespace vyr
