// The field's scene step: conveyors, walking, step-on points and exits, the keys, random
// battles, warps, the jack-out question and sequence, and the script or system message on top.
#include "world/field.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "world/field_parts.h"
#include "resources/game_state.h"
#include "world/goods.h"
#include "scripts/message_window.h"
#include "world/hub.h"
#include "world/scene_flow.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/sound.h"

namespace vyr {

namespace {

constexpr uint32_t kSystemTable = 3;
constexpr int32_t kPickUpMessage = 0;
constexpr int32_t kJackOutQuestionMessage = 39;
constexpr int32_t kJackOutConfirmMessage = 40;
constexpr int32_t kWarpSound = 17;
constexpr int32_t kJackOutLimit = 100;
constexpr int32_t kDoorBank = 3;
constexpr int32_t kHeaderVariantSeed = 75;
constexpr int32_t kFlashSteps = 8;
constexpr int64_t kArrivalWaitMs = 1000;
constexpr int64_t kPumpEveryMs = 100;

bool WindowOpen() {
  return Scene.DialogueState != 0 || ScriptMachine.RunningFlag != kScriptEnded;
}

// Waits until `ms` have passed since the frame began, keeping the window alive.
void WaitSinceFrameBegan(int64_t ms) {
  Clock& clock = CurrentClock();
  const int64_t deadline = (Frame.FrameTimeMs + ms) * 1'000'000;
  while (clock.NowNs() < deadline) {
    if (AppContext* app = PresentContext()) PumpEvents(*app);
    clock.IdleUntilNs(std::min(deadline, clock.NowNs() + kPumpEveryMs * 1'000'000));
  }
}

void StartFieldScript(int32_t number, int32_t bank) {
  if (number <= 0) return;
  StartScript(number, bank);
  if (ScriptMachine.RunningFlag != kScriptEnded) Scene.DialogueState = 1;
}

// The script an event point or door runs for its state (1 or 2); other states run none.
int32_t ScriptForState(const std::array<int32_t, 2>& scripts, int32_t state) {
  return state == 1 || state == 2 ? scripts[size_t(state - 1)] : 0;
}

void ShowSystemMessage(int32_t number, const std::optional<std::string>& argument,
                       FieldMessage kind) {
  FetchMessage(number, argument, kSystemTable);
  Scene.DialogueState = 2;
  Field.SystemMessage = kind;
}

void CloseSystemMessage() {
  Scene.DialogueState = 0;
  Scene.ChoiceMode = 0;
  Field.SystemMessage = kFieldMessageNone;
}

void StartJackOut() {
  HubShared.HubSubState = kJackLeaveField;
  Hub.JackStep = 1;
  Hub.JackToggle = false;
}

// The end of the leaving half of a warp: the jack-out, another area, or back where it began.
void FinishLeaving() {
  int32_t& direction = ScriptRequests.WarpDirection;
  int32_t& counter = ScriptRequests.WarpCounter;
  // The exit belongs to this warp alone, whichever way it ends: a later warp (a script's)
  // leaves by the exit under the player.
  int32_t exit = std::exchange(Field.WarpExit, 0);
  auto arrive = [&] {
    direction = 2;
    counter = kWarpFrames;
  };
  if (Scene.SceneRequest != 0) {
    Scene.SceneRequest = 0;
    return StartJackOut();
  }
  if (exit == 0) {
    const int32_t cell = FeetCell();
    const int32_t code = cell >= 0 ? Area.Cells[size_t(cell)] : 0;
    if (code >= kFirstExitCode && code < kFirstExitCode + kExitCount) exit = code;
  }
  if (exit == 0) return arrive();
  int32_t value = Area.Exits[size_t(exit - kFirstExitCode)];
  if (exit == kFirstExitCode) {
    if (value < kJackOutLimit) return StartJackOut();
    value -= kJackOutLimit;
    Area.Exits[0] = value;
  }
  const int32_t area = value & 0xFF, entry = value >> 8 & 0xFF;
  if (area >= kAreaCount) {
    LogWarn("Exit {} of area {} leads to area {}, which does not exist; the warp is refused", exit,
            Player.CurrentArea, area);
    return arrive();
  }
  const int32_t music = Area.Music;
  LoadAreaAt(area, entry);
  if (Area.Music != music) PlayMusic(Area.Music);
  Player.Facing = 3;
  arrive();
}

void UpdateWarp() {
  int32_t& direction = ScriptRequests.WarpDirection;
  int32_t& counter = ScriptRequests.WarpCounter;
  if (direction == 1) {
    if (counter <= 1) PlaySoundEffect(kWarpSound);
    if (counter < kWarpFrames)
      ++counter;
    else
      FinishLeaving();
  } else if (direction == 2) {
    if (counter >= kWarpFrames) PlaySoundEffect(kWarpSound);
    if (counter > 1) {
      --counter;
    } else {
      direction = 0;
      counter = 0;
    }
  } else {
    counter = 0;
  }
}

// A conveyor carries the player only along its run: the cells just ahead and behind (across
// the feet for vertical conveyors, at fixed offsets) are conveyors too.
bool OnConveyorRun(int32_t code) {
  const int32_t x = Player.PlayerX, y = Player.PlayerY;
  switch (code) {
    case 3:
    case 5:
      return IsConveyorCell(CellAt(x - 2, y + 5)) && IsConveyorCell(CellAt(x + 2, y + 5));
    case 4:
      return IsConveyorCell(CellAt(x, y + 3)) && IsConveyorCell(CellAt(x, y + 7));
    default:
      return IsConveyorCell(CellAt(x, y - 2)) && IsConveyorCell(CellAt(x, y + 2));
  }
}

bool RideConveyor() {
  const int32_t cell = FeetCell();
  const int32_t code = cell >= 0 ? Area.Cells[size_t(cell)] : 0;
  if (!IsConveyorCell(code) || !OnConveyorRun(code)) return false;
  int32_t dx = 0, dy = 0;
  DirectionStep(code - 3, dx, dy);
  int32_t moved = MovePlayer(dx, dy, 1);
  moved += MovePlayer(dx, dy, 1);
  Player.Facing = code - 3;
  return moved > 0;
}

void WalkByKeys() {
  const uint32_t held = Input.HeldKeys;
  auto walk = [&](int32_t direction) {
    int32_t dx = 0, dy = 0;
    DirectionStep(direction, dx, dy);
    Player.Facing = direction;
    const int32_t moved = MovePlayer(dx, dy);
    if (moved > 0) Field.Moved = true;
    World.StepsWalked += moved;
  };
  // Every held direction acts, in this order; with opposite ones held the second turns the
  // player last and walks back.
  if (held & KEY_UP) walk(1);
  if (held & KEY_DOWN) walk(3);
  if (held & KEY_LEFT) walk(0);
  if (held & KEY_RIGHT) walk(2);
}

// What the player's feet touch after walking: a step-on event point runs its script (also
// when the player stands on it without having moved: placed there by a script, or the point
// put under the feet), an exit starts the warp once the player stands well inside it.
void CheckFeet() {
  const int32_t cell = FeetCell();
  if (cell != Field.WarpCell) Field.WarpCell = -1;
  if (cell < 0) return;
  const int32_t code = Area.Cells[size_t(cell)];
  if (code & kCellEventPoint) {
    const int32_t slot = code & 3;
    if (Area.EventPoints[size_t(slot)].Trigger == kStepOnTrigger) {
      const int32_t state = World.EventPointStates[size_t(Player.CurrentArea)][size_t(slot)];
      StartFieldScript(ScriptForState(Area.EventPoints[size_t(slot)].Scripts, state),
                       slot * 43 / 128);
      if (WindowOpen()) return;
    }
  }
  const int32_t inX = Player.PlayerX % kCellSize, inY = (Player.PlayerY + 5) % kCellSize;
  const bool inside = inX >= 9 && inX <= 21 && inY >= 9 && inY <= 21;
  if (code >= kFirstExitCode && code < kFirstExitCode + kExitCount && inside &&
      Field.WarpCell < 0) {
    ScriptRequests.WarpDirection = 1;
    ScriptRequests.WarpCounter = 1;
    Field.WarpExit = code;
    Field.WarpCell = cell;
  }
}

void TakePickUp(int32_t slot) {
  const PickUpSlot& p = Area.PickUps[size_t(slot)];
  int32_t value = p.Value;
  if (p.Kind == kGoodsItem) {
    const int32_t seed = Store.ScratchpadHeader[kHeaderVariantSeed];
    const int32_t variant = ((Player.CurrentArea + seed / 10) % 5 + 5) % 5;
    value = p.Value * 5 + variant;
  }
  // Goods that cannot be held are not given, but the pick-up is gone all the same.
  GiveGoods(p.Kind, value);
  World.PickUpStates[size_t(Player.CurrentArea)][size_t(slot)] = 0;
  RewriteFieldObject(slot, kCellFloor);
  Scene.ChoiceMode = 0;
  ShowSystemMessage(kPickUpMessage, NameOfGoods(p.Kind, value), kPickUpNotice);
}

void ActOnReach() {
  if (Field.ObjectInReach < 0) return;
  int32_t dx = 0, dy = 0;
  DirectionStep(Player.Facing, dx, dy);
  MovePlayer(dx, dy, 1, true);
  const int32_t code = Field.ObjectInReach;
  if (code < 0) return;
  const size_t area = size_t(Player.CurrentArea);
  if (code & kCellEventPoint) {
    const int32_t slot = code & 3;
    StartFieldScript(ScriptForState(Area.EventPoints[size_t(slot)].Scripts,
                                    World.EventPointStates[area][size_t(slot)]),
                     slot * 43 / 128);
  } else if (code & kCellDoor) {
    const int32_t door = code & 1;
    StartFieldScript(
        ScriptForState(Area.Doors[size_t(door)].Scripts, World.DoorStates[area][size_t(door)]),
        kDoorBank);
  } else if (code & kCellPickUp) {
    TakePickUp(code & 3);
  }
}

void ActOnKeys() {
  uint32_t& key = Input.KeyEvent;
  if (key == KEY_R) {
    key = 0;
    Scene.ChoiceMode = 2;
    ShowSystemMessage(kJackOutQuestionMessage, std::nullopt, kJackOutQuestion);
  } else if (key == KEY_START) {
    key = 0;
    OpenTerminalMenu();
  } else if (key == KEY_A) {
    key = 0;
    ActOnReach();
  }
}

bool RandomBattlesHere() {
  if (Area.EncounterFactor == 0) return false;
  return std::any_of(Area.Encounters.begin(), Area.Encounters.end(),
                     [](int32_t e) { return e != 0; });
}

void SystemMessageStep() {
  DrawMessageFrame();
  const bool complete = DrawMessage(0);
  uint32_t& key = Input.KeyEvent;
  if (Scene.ChoiceMode != 0 && (key == KEY_LEFT || key == KEY_RIGHT)) {
    Scene.ChoiceMode = key == KEY_LEFT ? 1 : 2;
    key = 0;
    return;
  }
  if (key != KEY_A) return;
  key = 0;
  if (!complete) return RevealWholeMessage();
  switch (Field.SystemMessage) {
    case kJackOutQuestion:
      if (Scene.ChoiceMode != 1) return CloseSystemMessage();
      Scene.ChoiceMode = 0;
      return ShowSystemMessage(kJackOutConfirmMessage, std::nullopt, kJackOutConfirmed);
    case kJackOutConfirmed:
      CloseSystemMessage();
      ScriptRequests.WarpDirection = 1;
      ScriptRequests.WarpCounter = 1;
      Field.WarpExit = 0;
      Scene.SceneRequest = 1;
      return;
    default:
      return CloseSystemMessage();
  }
}

// Runs the script and, when it ends, acts on what it asked for.
void ScriptStep() {
  if (RunScriptFrame() != kScriptEnded) return;
  Scene.DialogueState = 0;
  auto open = [](int32_t mode) {
    Scene.ReturnMode = kModeField;
    Scene.GameMode = mode;
    Scene.SceneRequest = 0;
  };
  switch (Scene.SceneRequest) {
    case 4:
      return open(kModeShop);
    case 5:
      return open(kModeChipTrader);
    case 6:
      return open(kModeItemTuner);
    case 7:
      // The random chip's notice, fetched by the script, stays up until A.
      Scene.SceneRequest = 0;
      Scene.DialogueState = 2;
      Field.SystemMessage = kPickUpNotice;
      return;
    default:
      // Anything else waits for the end of a warp, where it starts the jack-out.
      return;
  }
}

// The hub's jack transition of the hub state's kind: the arrival from the hub (kind 1), after
// which the player walks, or the jack-out (kind 3), after which the hub plays its own arrival
// and then the place's arrival script.
void JackSequence() {
  DrawFieldScene();
  const int32_t kind = HubShared.HubSubState;
  if (!JackTransition(Hub.JackStep, kind)) {
    ++Hub.JackStep;
    return;
  }
  Hub.JackStep = 0;
  if (kind == kJackEnterField) {
    // Nothing runs any more: the hub state no longer names a transition.
    HubShared.HubSubState = kHubIconMenu;
    return;
  }
  ArriveInHubFromField();
  WaitSinceFrameBegan(kArrivalWaitMs);
  ScriptRequests.WarpDirection = 2;
  Scene.SceneRequest = 0;
}

// Hands over to the battle: a random encounter of the area, or the one a script asked for.
void StartBattle() {
  BattleRequestRecord request;
  request.Pending = true;
  Field.EncounterIndex = -1;
  if (ScriptMachine.RunningFlag == kScriptEnded) {
    request.Encounter = ChooseEncounter();
  } else {
    request = TakeScriptBattle(1);  // a script's battle: no running away, its own music
  }
  ScriptRequests.PendingEncounter = request.Encounter;
  SceneRequests.BattleRequest = request;
  Scene.ReturnMode = kModeField;
  Scene.GameMode = kModeBattle;
  ScriptRequests.TransitionCountdown = kFlashSteps;
  Input.KeyEvent = 0;
}

void PendingBattle() {
  DrawFieldScene();
  int32_t& countdown = ScriptRequests.TransitionCountdown;
  DrawBattleWipe(std::min(countdown, kFlashSteps));
  if (++countdown > kFlashSteps) StartBattle();
}

void NormalStep() {
  Field.Moved = false;
  UpdateWarp();
  const bool warping = ScriptRequests.WarpDirection != 0;
  bool carried = false;
  if (!WindowOpen()) carried = RideConveyor();
  if (!carried && !warping && !WindowOpen()) {
    WalkByKeys();
    CheckFeet();
  }
  if (!Field.Moved && !carried && ScriptRequests.WarpDirection == 0 && !WindowOpen()) ActOnKeys();
  if (ScriptRequests.WarpDirection == 0 && !WindowOpen() && RandomBattlesHere() &&
      World.StepsWalked > World.EncounterThreshold)
    ScriptRequests.TransitionCountdown = 1;
  Field.WalkPhase = Field.Moved ? Field.WalkPhase % 8 + 1 : 0;
  DrawFieldScene();
  if (ScriptMachine.RunningFlag != kScriptEnded)
    ScriptStep();
  else if (Scene.DialogueState == 2)
    SystemMessageStep();
}

}  // namespace

void FieldStep() {
  if (Hub.JackStep > 0) return JackSequence();
  if (ScriptRequests.TransitionCountdown > 0) return PendingBattle();
  NormalStep();
}

}  // namespace vyr
