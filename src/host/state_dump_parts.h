// The parts of the --dump-state JSON, one per subsystem, each in its own dump_*.cpp. A new
// subsystem adds its file, its declaration here and one call in state_dump.cpp.
#pragma once

#include <nlohmann/json.hpp>

namespace vyr {

// Frame, input, display scale, random source, sound and the PC settings (dump_runtime.cpp).
void DumpRuntime(nlohmann::json& j);
// The scratchpad store: its size, header, save record words and segment sizes (dump_store.cpp).
void DumpStore(nlohmann::json& j);
// The tables decoded at boot (dump_boot_tables.cpp).
void DumpBootTables(nlohmann::json& j);
// Player, progress, chips, folders and skills (dump_world.cpp).
void DumpWorld(nlohmann::json& j);
// The field: warp, jack-out, walking, random battles and the per-area object states
// (dump_field.cpp).
void DumpField(nlohmann::json& j);
// Scene control, the event script, messages and the message window (dump_scenes.cpp).
void DumpScenes(nlohmann::json& j);
// The title screen (dump_title.cpp).
void DumpTitle(nlohmann::json& j);
// The location hub (dump_hub.cpp).
void DumpHub(nlohmann::json& j);
// The battle engine: control words, panels, navi, viruses, field and attack objects
// (dump_battle.cpp).
void DumpBattle(nlohmann::json& j);
// The battle scene and the chip selection (dump_battle_scene.cpp).
void DumpBattleScene(nlohmann::json& j);
// The terminal menu, the folders, the pack, the library, skills and mail (dump_menu.cpp).
void DumpMenu(nlohmann::json& j);
// The ranking records and the online settings (dump_online.cpp).
void DumpOnline(nlohmann::json& j);
// The options, request board, shop, chip trader and item tuner (dump_subscenes.cpp).
void DumpSubScenes(nlohmann::json& j);
// The network menu and the ranking series (dump_network.cpp).
void DumpNetwork(nlohmann::json& j);

}  // namespace vyr
