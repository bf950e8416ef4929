// Event scripts: numbered runs of 32-bit command words kept in four banks, started by the
// field and the hub and stepped once a frame, with the screen effects they draw.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resources/pack_rules.h"

#include "resources/scene_state.h"
#include "resources/script_banks.h"

namespace vyr {

inline constexpr int32_t kScriptBufferWords = 1024;
// Commands one frame may execute before a script that never pauses is stopped.
inline constexpr int32_t kMaxCommandsPerFrame = 4096;
inline constexpr int32_t kPlaceFigureCount = 3;
inline constexpr int32_t kFieldFigureCount = 5;  // four set by data 22..25, one moved by show 13
inline constexpr int32_t kRewardPoolSize = 283;
inline constexpr int32_t kRandomChipTable = 2;

// RunningFlag values.
inline constexpr int32_t kScriptRunning = 0;
inline constexpr int32_t kScriptPaused = 1;
inline constexpr int32_t kScriptEnded = -1;

struct FieldFigure {
  int32_t Sprite = -1;   // -1: not shown
  int32_t X = 0, Y = 0;  // map pixels
  bool operator==(const FieldFigure&) const = default;
};

// One command word split into its fields.
struct ScriptCommand {
  int32_t Kind = 0;  // bits 0..1
  int32_t A = 0;     // bits 2..7
  int32_t B = 0;     // bits 8..15
  int32_t C = 0;     // bits 16..25
  int32_t D = 0;     // bits 26..30
};
ScriptCommand SplitCommand(uint32_t word);

struct ScriptMachineRecord {
  int32_t ScriptNumber = 0;
  int32_t ScriptBank = 0;
  std::array<uint32_t, kScriptBufferWords> ScriptBuffer{};
  int32_t ScriptLength = 0;  // words of the current script; it ends when the counter reaches it
  int32_t ProgramCounter = 0;
  int32_t RunningFlag = kScriptEnded;  // 0 running, 1 paused, -1 no script
  int32_t LastKind = 0;
  int32_t WaitCounter = 0;  // field B of the last display command
  int32_t EffectState = 0;
  int32_t EffectCounter = 0;
  int32_t EffectX = 0, EffectY = 0;  // map position of effect 13
  int32_t PendingChoice = 0;         // script started when the first option is taken
  int32_t Speaker = 31;              // portrait code of the message shown
  // The script (or the one it chained from) has put a message in the window, which then stays
  // on screen through its pauses.
  bool HasMessage = false;
  std::array<int32_t, kPlaceFigureCount> PlaceFigures{31, 31, 31};
  std::array<FieldFigure, kFieldFigureCount> FieldFigures{};
  int32_t ShakeOffset = 0;  // horizontal offset effect 9 asks the scene to draw at
};
extern ScriptMachineRecord ScriptMachine;

// What scripts ask of the scenes that run them (battles, the hub, the field, sub-scenes); the
// scenes read and clear these.
struct ScriptRequestRecord {
  int32_t TransitionCountdown = 0;  // 1: start the encounter flash, then the battle
  int32_t PendingEncounter = 0;
  // The WaveTable row of a battle series (operation 27), -1 for a single battle (operation
  // 26). The series' position is the battle's own WaveIndex; the scene that hands the battle
  // over takes this row and sets it back to -1.
  int32_t SeriesRow = -1;
  // Operations 26 and 27: give the navi's HP back to SavedHp after the battle. The battle
  // takes both when it starts.
  int32_t RestoreHpAfterBattle = 0;
  int32_t SavedHp = 0;
  int32_t CutAwayPlace = -1;  // the hub shows this place's name while a cut-away runs
  bool MailNotice = false;
  bool MailNoticeFirstFrame = false;
  int32_t WarpDirection = 0, WarpCounter = 0;  // the field's leaving warp
  int32_t ShopNumber = -1;
  int32_t TraderRequired = 0;
  int32_t RewardEntry = 0;  // chip-code entry the random-chip command gave, 0 none
};
extern ScriptRequestRecord ScriptRequests;

// The battle a script asked for (operations 26 and 27), as the scene that runs the script
// hands it to the battle: a single battle, or the first of a series of WaveTable row
// SeriesRow. Taking it clears the script's series row.
BattleRequestRecord TakeScriptBattle(int32_t battleKind);

void ResetScriptMachine();  // no script, empty buffer, figures cleared
void ResetScriptRequests();
void ResetScripts();  // all three, and the bank cache

// The bytes of bank 0..3 from its source (any other number reads bank 0). Empty when the
// source is missing or does not unzip.
std::optional<std::vector<uint8_t>> ReadScriptBank(int32_t bank);

// Starts script `number` of `bank`. Numbers of 0 or less are ignored. A script that the bank
// does not hold whole starts nothing: logged, and the machine is left with no script.
void StartScript(int32_t number, int32_t bank);
void StopScript();

// Executes the word at the program counter.
void ExecuteCommand(int32_t kind);
// The per-frame step after the commands of the frame ran: the effect, the wait, the message.
int32_t ScriptFrameStep(int32_t kind);
// What the field and the hub do each frame while a script runs: commands until one pauses,
// then the frame step. Returns the running flag (-1: ended; the scene reads SceneRequest).
int32_t RunScriptFrame();

// Draws the current screen effect (part of the frame step).
void DrawScriptEffect();

// Evaluates condition `d` of the conditional jump with operand `c`.
bool ScriptCondition(int32_t d, int32_t c);

}  // namespace vyr
