// The field: the cyber areas walked on a 24 x 18 tile map, with conveyors, pick-ups, doors,
// event points, exits and warps, the jack-out, random encounters and the HUD.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "resources/game_state.h"
#include "scripts/scene_calls.h"

namespace vyr {

inline constexpr int32_t kMapColumns = 24;
inline constexpr int32_t kMapRows = 18;
inline constexpr int32_t kMapCells = kMapColumns * kMapRows;
inline constexpr int32_t kCellSize = 30;
inline constexpr int32_t kExitCount = 4;  // exit codes 7..10
inline constexpr int32_t kFirstExitCode = 7;
inline constexpr int32_t kAreaEncounters = 9;
inline constexpr int32_t kBackdropColours = 14;
inline constexpr int32_t kReachTypes = 11;     // trigger types with a reach box of their own
inline constexpr int32_t kStepOnTrigger = 31;  // an event point run by stepping on it
inline constexpr int32_t kWarpFrames = 7;

// Map cell codes.
inline constexpr int32_t kCellWall = 0;
inline constexpr int32_t kCellFloor = 1;
inline constexpr int32_t kCellFloorAlt = 2;
inline constexpr int32_t kCellPickUp = 32;       // + slot 0..3
inline constexpr int32_t kCellDoor = 64;         // + door 0..1
inline constexpr int32_t kCellEventPoint = 128;  // + point 0..3

struct PickUpSlot {
  int32_t Kind = 0, Value = 0;  // reward kind and value (Varnos already times ten)
  int32_t Column = 0, Row = 0;
};
struct DoorSlot {
  std::array<int32_t, 2> Scripts{};  // bank 3, for door states 1 and 2
  int32_t Column = 0, Row = 0;
};
struct EventPointSlot {
  int32_t Trigger = 0;               // reach box type; 31: runs when stepped on
  std::array<int32_t, 2> Scripts{};  // for point states 1 and 2
  int32_t Column = 0, Row = 0;
};

// The current area, filled by LoadArea.
struct AreaRecord {
  std::array<int32_t, kMapCells> Cells{};
  int32_t Music = 4;
  int32_t TileSet = 0;                      // the per-area word's colour and tile set index
  uint32_t Backdrop = 0xFFD2FF9B;           // 0xAABBGGRR
  std::array<int32_t, kExitCount> Exits{};  // 16-bit destinations of exits 7..10
  std::array<PickUpSlot, 4> PickUps{};
  std::array<DoorSlot, 2> Doors{};
  std::array<EventPointSlot, 4> EventPoints{};
  std::array<int32_t, kAreaEncounters> Encounters{};
  int32_t EncounterFactor = 0;  // the area's unsigned byte that scales the threshold
};
extern AreaRecord Area;

// The area-wide tables of data segment 7, read on the first area load.
struct AreaTablesRecord {
  bool Read = false;
  std::array<uint32_t, kBackdropColours> BackdropColours{};  // 0x00BBGGRR
  std::array<uint32_t, 69> AreaWords{};
  std::array<std::array<uint32_t, 3>, 69> EncounterWords{};
};
extern AreaTablesRecord AreaTables;

// The field's scene variables beyond the player's position (Player) and the warp, which the
// script machine can start (ScriptRequests.WarpDirection / WarpCounter). The jack transitions
// the field plays are the hub's: their kind is HubShared.HubSubState (1 arriving from the hub,
// 3 leaving for it) and their step Hub.JackStep.
struct FieldRecord {
  int32_t WalkPhase = 0;        // 0 standing, 1..8 walking
  int32_t ObjectInReach = -1;   // a cell code, -1 none
  int32_t ReachCell = -1;       // its cell index
  int32_t WarpExit = 0;         // exit code the running warp leaves by, 0 none
  int32_t WarpCell = -1;        // cell a warp last ran on; no warp starts there until left
  int32_t SystemMessage = 0;    // the system message shown (FieldMessage)
  int32_t EncounterIndex = -1;  // encounter-list entry of the last random battle, -1 none
  // The special (0..11) whose encounter the last random battle is, -1 none: a navi-type win
  // raises that special's progress counter, so the field offers its next version.
  int32_t SpecialEncounter = -1;
  bool Moved = false;  // the player moved this frame
};
extern FieldRecord Field;

// What the system message window of the field shows (DialogueState 2).
enum FieldMessage : int32_t {
  kFieldMessageNone = 0,
  kJackOutQuestion = 1,   // message 39, yes or no
  kJackOutConfirmed = 2,  // message 40
  kPickUpNotice = 3,      // message 0 with the content's name
};

void ResetField();  // the area, its tables and the scene variables

// The scene step of GameMode 3.
void FieldStep();

// Makes `area` current: music, map, backdrop, objects, pre-drawn canvases and a new encounter
// threshold. keepPosition leaves PlayerX and PlayerY as they are; otherwise the player stands
// on entry point 0 (the jack-in point).
void LoadArea(int32_t area, bool keepPosition);
// As LoadArea, placing the player on entry point `entryPoint` (a cell of code entryPoint + 7);
// -1 keeps the position.
void LoadAreaAt(int32_t area, int32_t entryPoint);
// The loaded area's music number.
int32_t CurrentAreaMusic();
// RewriteFieldObject and FieldMapOrigin, which scripts call, are declared in
// scripts/scene_calls.h.

// The cell code at map pixel (x, y); positions off the map read as wall.
int32_t CellAt(int32_t x, int32_t y);
// Moves the player up to `distance` pixels in direction (dx, dy) (one of them 0), stopping at
// walls, objects and the map edge, and records the object in reach. With probeOnly the player
// stays where it is. Returns the pixels moved.
int32_t MovePlayer(int32_t dx, int32_t dy, int32_t distance = 5, bool probeOnly = false);
// Direction numbers: 0 left, 1 up, 2 right, 3 down.
void DirectionStep(int32_t direction, int32_t& dx, int32_t& dy);

// The map scrolled so that map pixel (x, y) lies under the player's figure, and the object
// layers: 0 behind the player, 1 in front of it.
void DrawMap(int32_t x, int32_t y);
void DrawMapLayer(int32_t layer);
// The striped encounter flash of step 1..8 (black bands closing in from both sides).
void DrawBattleWipe(int32_t step);
// The encounter the field's random battle fights in the current area; sets EncounterIndex and
// SpecialEncounter.
int32_t ChooseEncounter();

// The area-name table (69 names), and the name of an area (empty outside 0..68).
std::string AreaName(int32_t area);

}  // namespace vyr
