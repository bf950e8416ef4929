// The event-script machine: bank loading with its guards, the command interpreter and the
// per-frame step that waits, shows messages and answers choices.
#include "scripts/scripts.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "resources/game_state.h"
#include "scripts/message_window.h"
#include "resources/scene_state.h"
#include "resources/archive.h"
#include "resources/messages.h"
#include "resources/pack_rules.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/sound.h"
#include "runtime/byte_order.h"
#include "scripts/scene_calls.h"

namespace vyr {

// Fetches numbered scripts from their banks and runs them one command word at a time. StartScript
// checks a bank, copies one script into the buffer of ScriptMachine and sets it running;
// RunScriptFrame then executes words until a command pauses or ends the script, and
// ScriptFrameStep decides when a paused one goes on. The running flag in ScriptMachine ties these
// together: command handlers set it, the frame step returns its next value. Battles, mail, warps
// and other scene work are not done here but left in ScriptRequests and Scene for the running
// scene to pick up.
ScriptMachineRecord ScriptMachine;
ScriptRequestRecord ScriptRequests;

void ResetScriptMachine() {
  ScriptMachine = ScriptMachineRecord{};
}
void ResetScriptRequests() {
  ScriptRequests = ScriptRequestRecord{};
}

BattleRequestRecord TakeScriptBattle(int32_t battleKind) {
  BattleRequestRecord request;
  request.Pending = true;
  request.Encounter = ScriptRequests.PendingEncounter;
  request.BattleKind = battleKind;
  if (ScriptRequests.SeriesRow >= 0) {
    // Operation 27 already put entry 0 of the row into PendingEncounter, so the series continues
    // from entry 1.
    request.WaveRow = ScriptRequests.SeriesRow;
    request.WaveIndex = 1;
  }
  ScriptRequests.SeriesRow = -1;
  return request;
}
void ResetScripts() {
  ResetScriptMachine();
  ResetScriptBankCache();
  ResetScriptRequests();
}

// Fields are cut from the low bits upwards and bit 31 is dropped. The word 0x0005002E gives Kind
// 2, A 11, B 0, C 5, D 0: a data command that jumps to script 5. Because of the masks no field can
// be negative, which is why the command handlers test upper bounds only.
ScriptCommand SplitCommand(uint32_t word) {
  return {int32_t(word & 3), int32_t(word >> 2 & 0x3F), int32_t(word >> 8 & 0xFF),
          int32_t(word >> 16 & 0x3FF), int32_t(word >> 26 & 0x1F)};
}

namespace {

constexpr int32_t kRewardSegment = 17;
constexpr int32_t kRewardTableBytes = kRewardPoolSize * 4;
constexpr int32_t kMaxCount = 3;  // progress counters

// Unknown bank numbers fall to slot 0, just as ReadScriptBank reads bank 0 for them, so the cached
// lengths describe the bank really read.
int32_t CacheSlot(int32_t bank) {
  return bank >= 1 && bank < kScriptBankCount ? bank : 0;
}

// The index counts words, not bytes, and is not checked here: the caller must have compared it
// with the size of the bank first.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t index) {
  return ReadBE32(bytes.data() + index * 4);
}

// Finds a zipped bank inside the save image from two words of the scratchpad header, a base shared
// by the scenarios and a size of the bank's own, and unzips it. Gives nothing when the block does
// not fit or does not unzip.
std::optional<std::vector<uint8_t>> ZipBank(const ScenarioRegion& region) {
  const int32_t sizeWord = region.SizeWord;
  int64_t base = Store.ScratchpadHeader[kHeaderScenarioBase];
  int64_t size = Store.ScratchpadHeader[sizeWord];
  int64_t at = base + region.Offset;
  int64_t imageSize = int64_t(Store.Scratchpad.size());
  // The sums are 64-bit so that odd header values cannot wrap. The order matters too: once `at` is
  // known to lie within the image, imageSize - at cannot go negative.
  if (base < 0 || size <= 0 || at < 0 || at > imageSize || size > imageSize - at) {
    LogWarnOnce(
        fmt::format("script-bank-place-{}", sizeWord),
        fmt::format("Script bank block at {} of {} bytes lies outside the save image", at, size));
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  if (auto failure = TryUnzipDataDat(Store.Scratchpad.data() + at, size, out)) {
    LogWarn("Script bank block at {} does not unzip: {}", at, *failure);
    return std::nullopt;
  }
  return out;
}

// Saturating additions for the currencies, which the interpreter does not cap otherwise.
int32_t AddClamped(int32_t value, int64_t amount) {
  // The sum is made in 64 bits and then held between 0 and the largest int32_t, so taking 500 from
  // a value of 300 leaves 0 instead of a debt.
  int64_t v = int64_t(value) + amount;
  return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// Mode 0 counts up, 1 counts down and 2 sets the value; other modes leave the counter alone. The
// steps stop at the ends of the range because signed overflow is undefined.
void StepCounter(int32_t& counter, int32_t how, int32_t value) {
  if (how == 0)
    counter = counter == std::numeric_limits<int32_t>::max() ? counter : counter + 1;
  else if (how == 1)
    counter = counter == std::numeric_limits<int32_t>::min() ? counter : counter - 1;
  else if (how == 2)
    counter = value;
}

// Reports an operand that a command cannot use. The key holds just the operand's name and value,
// so a script repeating the command every frame logs it once, and so does another script with the
// same bad value.
bool Ignored(const char* what, int32_t value, const ScriptCommand& c) {
  LogWarnOnce(
      fmt::format("script-operand-{}-{}", what, value),
      fmt::format("Script {} of bank {}: {} {} is out of range; command {}/{} ignored",
                  ScriptMachine.ScriptNumber, ScriptMachine.ScriptBank, what, value, c.Kind, c.A));
  return false;
}

// Ends the command loop of RunScriptFrame after the current command. How long the pause lasts
// depends on the command's kind: ScriptFrameStep waits for a key after a message, counts down
// after a display command, and lets a data command go on in the next frame.
void Pause() {
  ScriptMachine.RunningFlag = kScriptPaused;
}

// The opened object's map cell code in the current area.
int32_t ObjectCellCode(int32_t slot, int32_t state) {
  // State 0 gives the same cell code for every kind of object. The literals 4 and 6 are where the
  // door and event point slots begin, so they have to agree with kPickUpsPerArea and
  // kDoorsPerArea.
  if (state == 0) return 1;
  if (slot < kPickUpsPerArea) return 32 + slot;
  if (slot < kPickUpsPerArea + kDoorsPerArea) return 64 + (slot - 4);
  return 128 + (slot - 6);
}

void SetObjectState(const ScriptCommand& c) {
  // One slot number in C runs through the pick-ups, then the doors, then the event points of the
  // area; each branch subtracts the ranges before it to index its own table.
  int32_t area = c.B, slot = c.C;
  if (area >= kAreaStateCount) return void(Ignored("area", area, c));
  if (slot < kPickUpsPerArea)
    World.PickUpStates[size_t(area)][size_t(slot)] = c.D;
  else if (slot < kPickUpsPerArea + kDoorsPerArea)
    World.DoorStates[size_t(area)][size_t(slot - kPickUpsPerArea)] = c.D;
  else if (slot < kPickUpsPerArea + kDoorsPerArea + kEventPointsPerArea)
    World.EventPointStates[size_t(area)][size_t(slot - kPickUpsPerArea - kDoorsPerArea)] = c.D;
  else
    return void(Ignored("object slot", slot, c));
  // Only the current area has its map cell rewritten; for another area the change is kept in the
  // state table alone.
  if (area == Player.CurrentArea) RewriteFieldObject(slot, ObjectCellCode(slot, c.D));
}

// Leaves a battle for the scene to start. HP is noted now, before the battle can change it, and
// the pause hands control back to the scene before the script's next command runs.
void BattleRequest(const ScriptCommand& c, int32_t encounter, int32_t seriesRow) {
  ScriptRequests.TransitionCountdown = 1;
  ScriptRequests.PendingEncounter = encounter;
  ScriptRequests.SeriesRow = seriesRow;
  ScriptRequests.RestoreHpAfterBattle = c.D;
  ScriptRequests.SavedHp = Player.HP;
  Pause();
}

// Carries out the commands that change game state, with A choosing the operation. Operands are
// checked before anything is written, so an ignored command leaves the state as it was and the
// script simply goes on.
void DataCommand(const ScriptCommand& c) {
  const int32_t bank = ScriptMachine.ScriptBank;
  switch (c.A) {
    case 0: {
      if (c.B >= kPlaceStateCount) return void(Ignored("place", c.B, c));
      if (c.C >= kPersonSlotsPerPlace) return void(Ignored("person slot", c.C, c));
      int32_t& state = World.PersonSlotStates[size_t(c.B)][size_t(c.C)];
      // D of 10 means one step forward, other values set the state directly. Results of 5 and more
      // return to 0, so a state of 4 stepped with 10 becomes 0.
      int32_t next = c.D == 10 ? state + 1 : c.D;
      state = next >= 5 || next < 0 ? 0 : next;
      RecountHubTargets();
      return;
    }
    case 1:
      return SetObjectState(c);
    case 3: {
      if (c.B >= kPlaceCount) return void(Ignored("place", c.B, c));
      int32_t& count =
          c.C != 0 ? World.JackInCounts[size_t(c.B)] : World.DestinationCounts[size_t(c.B)];
      // The count only grows here, so a later command with a smaller D cannot close what was
      // already opened.
      count = std::max(count, c.D);
      return;
    }
    case 4: {
      // Figures of bank 1 are numbered 100 higher: a C of 3 becomes 103. B is taken as it stands.
      int32_t extra = bank == 1 ? 100 : 0;
      ScriptMachine.PlaceFigures = {c.B, c.C + extra, c.D + extra};
      return;
    }
    case 5:
      // Only prepares the choice, with the first option selected. There is no pause here, so the
      // script goes on to its message, and ScriptFrameStep reads the answer while that message is
      // shown.
      Scene.ChoiceMode = 1;
      ScriptMachine.PendingChoice = c.C;
      return;
    case 6:
      if (!GiveChip(c.C, c.B != 0)) Ignored("chip entry", c.C, c);
      return;
    case 7:
      // C counts hundreds and a non-zero B takes them away: C 25 gives 2500, or removes as much as
      // there is up to 2500.
      Player.Varnos = AddClamped(Player.Varnos, (c.B != 0 ? -100 : 100) * int64_t(c.C));
      return;
    case 8:
      Player.Skorlets = AddClamped(Player.Skorlets, (c.B != 0 ? -1 : 1) * int64_t(c.C));
      return;
    case 9: {
      // The script number and a seed from the scratchpad header pick one of five neighbouring
      // entries, beginning at C. Script 12 with seed 4 gives 16 % 5 = 1, so C 40 yields entry 41.
      int64_t variant =
          (int64_t(ScriptMachine.ScriptNumber) + Store.ScratchpadHeader[kHeaderVariantSeed]) % 5;
      int64_t entry = variant + c.C;
      // A remainder keeps the sign of its dividend in C++, so a negative seed can make the variant
      // negative; it is refused here before it becomes an index.
      if (variant < 0 || entry >= kItemCount) return void(Ignored("item entry", int32_t(entry), c));
      GiveItem(int32_t(entry), c.B != 0);
      return;
    }
    case 10: {
      // Turns a tile into a pixel position, with 30 pixels to a tile: column 4, row 2 becomes 135,
      // 68. Position and facing are all checked before the first write, so the player is never
      // moved halfway.
      int32_t x = c.B * 30 + 15, y = c.C * 30 + 8;
      if (x > kPlayerMaxX) return void(Ignored("tile column", c.B, c));
      if (y > kPlayerMaxY) return void(Ignored("tile row", c.C, c));
      if (c.D > 3) return void(Ignored("facing", c.D, c));
      Player.PlayerX = x;
      Player.PlayerY = y;
      Player.Facing = c.D;
      return;
    }
    case 11:
      // A jump, not a call: the new script replaces the buffer and nothing returns to the old one.
      StartScript(c.C, bank);
      // A script that was refused has left the flag at ended, which must not be turned into a
      // pause. Otherwise the next command runs a frame later, so scripts that jump to each other
      // in a circle this way do not reach the command limit of a single frame.
      if (ScriptMachine.RunningFlag == kScriptRunning) Pause();
      return;
    case 12:
      Player.NaviMemory = AddClamped(Player.NaviMemory, c.B);
      return;
    case 13:
      // Sets the count of mails rather than adding to it, up to kMailCount.
      Progress.MailCount = std::min(c.B, kMailCount);
      ScriptRequests.MailNotice = true;
      ScriptRequests.MailNoticeFirstFrame = true;
      return;
    case 14: {
      if (c.B >= kProgressCounterCount) return void(Ignored("progress counter", c.B, c));
      int32_t& counter = Progress.ProgressCounters[size_t(c.B)];
      // This command takes a counter to 3 at most. The counters also choose encounters in
      // operation 26 and are tested by condition 6.
      counter = std::min(counter + 1, kMaxCount);
      return;
    }
    case 15:
      Progress.AreasOpen = 1;
      return;
    case 16:
      AddHpMemory();
      return;
    case 17:
      Items.SkillCapacity = std::min(Items.SkillCapacity + 3, kSkillSlotCount);
      return;
    case 18:
      Chips.FoldersOwned = std::min(Chips.FoldersOwned + 1, kMaxFoldersOwned);
      return;
    case 19:
      Progress.RequestCompleted = 1;
      return;
    case 20:
      Progress.ChapterMarker = 1;
      return;
    case 21:
      ScriptRequests.WarpDirection = 1;
      ScriptRequests.WarpCounter = 1;
      return;
    case 22:
    case 23:
    case 24:
    case 25:
      // Operations 22 to 25 set figures 0 to 3. Tiles become map pixels from an origin of 120,
      // 124: C 2 and D 1 give 180, 154.
      ScriptMachine.FieldFigures[size_t(c.A - 22)] = {c.B, c.C * 30 + 120, c.D * 30 + 124};
      return;
    case 26: {
      int32_t encounter = c.C;
      // From 300 upwards the encounter is a base to which progress counter B is added, so the same
      // command leads to another battle as the counter rises: C 300 with a counter of 2 asks for
      // encounter 302.
      if (c.C >= 300) {
        if (c.B >= kProgressCounterCount) return void(Ignored("progress counter", c.B, c));
        encounter += Progress.ProgressCounters[size_t(c.B)];
      }
      return BattleRequest(c, encounter, -1);  // a single battle, whatever came before
    }
    case 27:
      if (c.B >= kWaveRows) return void(Ignored("wave row", c.B, c));
      return BattleRequest(c, World.WaveTable[size_t(c.B)][0], c.B);
    case 28:
      // D is the condition, C its operand and B the script to go to. The jump makes no pause, so
      // the new script starts in the same frame. When the condition fails, or B is 0, the next
      // command follows.
      if (ScriptCondition(c.D, c.C)) StartScript(c.B, bank);
      return;
    case 29:
      // With C at 0 the player really moves to place B. Otherwise the place is only shown and
      // CurrentPlace is kept; a B above 30 ends such a cut-away.
      if (c.C == 0) {
        if (c.B >= kPlaceCount) return void(Ignored("place", c.B, c));
        Player.CurrentPlace = c.B;
        EnterPlace(c.B, true);
      } else if (c.B <= 30) {
        ScriptRequests.CutAwayPlace = -1;
        LoadPlacePicture(c.B);
        if (c.B < kPlaceCount) EnterPlace(c.B, false);
        // Both are written last so that the script is running and the cut-away place is set
        // whatever the calls above did to them.
        ScriptMachine.RunningFlag = kScriptRunning;
        ScriptRequests.CutAwayPlace = c.B;
      } else {
        ScriptRequests.CutAwayPlace = -1;
      }
      return;
    case 30:
      // B is the mode of StepCounter and C the value that mode 2 sets.
      return StepCounter(Progress.ScenarioStep, c.B, c.C);
    case 31:
      return StepCounter(Progress.RequestStep, c.B, c.C);
    case 32: {
      if (c.B >= kWaveRows) return void(Ignored("wave row", c.B, c));
      if (c.D >= kWaveEntries) return void(Ignored("wave entry", c.D, c));
      auto& row = World.WaveTable[size_t(c.B)];
      row[size_t(c.D)] = c.C;
      // Clearing the following entry means a row has to be filled in ascending order: writing
      // entry 1 after entry 2 would wipe entry 2. The last entry has no follower to clear.
      if (c.D + 1 < kWaveEntries) row[size_t(c.D + 1)] = 0;
      return;
    }
    default:
      return;
  }
}

// The reward pool's class of an entry: byte 1 of its chip's record.
int32_t RewardClass(int32_t entry) {
  // The entry is used as an index without a check, so it must already lie within the chip entries,
  // as the filter in GiveRandomChip sees to.
  return BootTables.ChipData[size_t(ChipNumberOfEntry(entry))].Byte1;
}

// Draws a rarity class, then a chip of that class from the reward pool, gives it and saves. An
// empty or missing pool ends in a log line with no chip given and no scene requested.
void GiveRandomChip() {
  const std::vector<uint8_t>& segment = Store.DataSegments[kRewardSegment];
  // The tables lie one after another, each 283 words or 1132 bytes, so table 2 begins at byte
  // 2264.
  size_t start = size_t(kRewardTableBytes) * kRandomChipTable;
  std::vector<int32_t> pool;
  if (segment.size() >= start + kRewardTableBytes) {
    for (int32_t k = 0; k < kRewardPoolSize; ++k) {
      int32_t entry = int32_t(WordAt(segment, start / 4 + size_t(k)));
      if (entry > 0 && entry < kChipEntryCount) pool.push_back(entry);
    }
  } else {
    LogWarnOnce("script-reward-pool", "The reward pool of the random chip is missing");
  }
  int32_t draw = int32_t(NextRandom() / 2 % 64);
  // Of the 64 equal draws 12 lead to class 2, 25 to class 3, 25 to class 4 and the last 2 to class
  // 5.
  int32_t cls = draw < 12 ? 2 : draw < 37 ? 3 : draw < 62 ? 4 : 5;
  std::vector<int32_t> matching;
  // A class without chips gives way to the next lower one, never to a higher: a draw of 5 with no
  // such chip in the pool looks for class 4.
  for (; cls >= 1 && matching.empty(); --cls)
    for (int32_t entry : pool)
      if (RewardClass(entry) == cls) matching.push_back(entry);
  if (matching.empty()) {
    LogWarnOnce("script-reward-empty", "The reward pool has no chip of class 1 or above");
    return;
  }
  int32_t entry = matching[size_t(RandomBelow(int32_t(matching.size())))];
  GiveChip(entry, false);
  ScriptRequests.RewardEntry = entry;
  // The save follows GiveChip so that it holds the new chip before the player is told about it.
  SaveGame(false);
  FetchMessage(0, ChipNameAndCode(entry), 3);
  PlaySoundEffect(12);
  Scene.SceneRequest = 7;
}

// Hands over to another scene, which ends the script: the flag is set first, so even an ignored
// operand or an unknown operation ends it. The scene sees the ended flag and then reads
// SceneRequest.
void SceneCommand(const ScriptCommand& c) {
  ScriptMachine.RunningFlag = kScriptEnded;
  switch (c.A) {
    case 0:
      Scene.SceneRequest = c.B == 1 ? 2 : c.B;
      return;
    case 1:
      // Shops 8 and above are the chip shops, which keep no stock of their own.
      ScriptRequests.ShopNumber = c.C;
      OpenShop(c.C);
      Scene.SceneRequest = 4;
      return;
    case 2:
      // B names the reward table (a count of 10 for table 1, 3 for the others).
      if (c.B > 2) return void(Ignored("chip trader reward table", c.B, c));
      // OpenChipTrader works out Trader.Required by the same rule, so the two have to be changed
      // together.
      ScriptRequests.TraderRequired = c.B == 1 ? 10 : 3;
      OpenChipTrader(c.B);
      Scene.SceneRequest = 5;
      return;
    case 3:
      return GiveRandomChip();
    case 4:
      Scene.SceneRequest = 10;
      return;
    case 5:
      ResetItemTuner();
      Scene.SceneRequest = 6;
      return;
    default:
      return;
  }
}

void DisplayCommand(const ScriptCommand& c) {
  // Set for every display command, since the frame step counts this down whenever one of them
  // pauses.
  ScriptMachine.WaitCounter = c.B;
  switch (c.A) {
    case 10:
      return Pause();
    case 11:
      // B of 0 silences everything. Otherwise a C within the music numbers plays music, and a
      // higher one plays the sound effect numbered C + 1 if there is one.
      if (c.B == 0)
        StopAllSound();
      else if (c.C < kMusicCount)
        PlayMusic(c.C);
      else if (c.C + 1 < kSoundEffectCount)
        PlaySoundEffect(c.C + 1);
      return;
    case 12:
      // There is no pause, so the effect runs while the script carries on with its next commands.
      ScriptMachine.EffectState = 12;
      ScriptMachine.EffectCounter = c.B;
      PlaySoundEffect(14);
      return;
    case 13:
      ScriptMachine.EffectState = 13;
      ScriptMachine.EffectX = c.B * 30 + 120;
      ScriptMachine.EffectY = c.C * 30 + 124;
      ScriptMachine.FieldFigures[4].X = c.B * 30 + 125;
      ScriptMachine.FieldFigures[4].Y = c.B * 900 + 3730;
      ScriptMachine.EffectCounter = 0;
      return Pause();
    case 14:
      ScriptMachine.EffectState = 14;
      ScriptMachine.EffectCounter = c.B;
      // This message belongs to a display command, so it stays for B frames and then goes without
      // a key press.
      FetchMessage(c.C, std::string(), uint32_t(c.D));
      ScriptMachine.Speaker = kNoPortrait;  // a narrator's line over the dark screen
      ScriptMachine.HasMessage = true;
      return Pause();
    default:
      ScriptMachine.EffectState = c.A;
      ScriptMachine.EffectCounter = c.B;
      // Effects 6 to 8 hold the script for B frames; the others play alongside the commands that
      // follow.
      if (c.A >= 6 && c.A <= 8) Pause();
      return;
  }
}

}  // namespace

// Banks 0 and 1 are unzipped from the save image, while 2 and 3 are copied from data segments as
// they are. An unloaded segment therefore comes back as an empty vector and not as nullopt, a case
// StartScript tests separately.
std::optional<std::vector<uint8_t>> ReadScriptBank(int32_t bank) {
  switch (bank) {
    case 1:
      return ZipBank(kRequestScriptsRegion);
    case 2:
      return Store.DataSegments[14];
    case 3:
      return Store.DataSegments[15];
    default:
      return ZipBank(kScenarioScriptsRegion);
  }
}

void StopScript() {
  ScriptMachine.RunningFlag = kScriptEnded;
  // The shake moves the scene only while its script runs.
  ScriptMachine.ShakeOffset = 0;
}

// A bank is a count word, then one length word per script, then the scripts back to back. All
// checks come before the first write to the script buffer, but a refusal still stops the script
// that was running.
void StartScript(int32_t number, int32_t bank) {
  if (number <= 0) return;
  auto refuse = [&](const std::string& why) {
    LogWarn("Script {} of bank {} not started: {}", number, bank, why);
    StopScript();
  };
  std::optional<std::vector<uint8_t>> bytes = ReadScriptBank(bank);
  if (!bytes) return refuse("the bank cannot be read");
  const size_t words = bytes->size() / 4;
  if (words == 0) return refuse("the bank is empty");
  uint32_t count = WordAt(*bytes, 0);
  // This limit has to hold before the count is used to fill the length cache below.
  if (count > uint32_t(kMaxScriptsPerBank))
    return refuse(
        fmt::format("the bank claims {} scripts, more than {}", count, kMaxScriptsPerBank));
  if (uint32_t(number) > count) return refuse(fmt::format("the bank holds {} scripts", count));
  if (words < 1 + size_t(count)) return refuse("the length table runs past the bank");
  // The caches are refilled on every start: an installed chapter replaces banks 0 and 1.
  const int32_t slot = CacheSlot(bank);
  auto& lengths = ScriptBankCache.ScriptLengths[size_t(slot)];
  lengths.fill(0);
  // A length word with its top bit set turns negative here and is caught by the checks on negative
  // lengths.
  for (uint32_t k = 0; k < count; ++k) lengths[k] = int32_t(WordAt(*bytes, 1 + k));
  ScriptBankCache.ScriptCounts[size_t(slot)] = int32_t(count);
  size_t start = 1 + size_t(count);
  // Adds up the lengths before the wanted script. For script 3 in a bank of 5 with lengths 10 and
  // 20 in front, start is 1 + 5 + 10 + 20 = 36. Only these lengths and the script's own are
  // checked, so a bad one further on does no harm.
  for (int32_t k = 0; k + 1 < number; ++k) {
    if (lengths[size_t(k)] < 0 || lengths[size_t(k)] > kScriptBufferWords)
      return refuse(fmt::format("script {} claims {} words", k + 1, lengths[size_t(k)]));
    start += size_t(lengths[size_t(k)]);
  }
  int32_t length = lengths[size_t(number - 1)];
  if (length < 0 || length > kScriptBufferWords)
    return refuse(
        fmt::format("its length {} does not fit the {}-word buffer", length, kScriptBufferWords));
  // The last check before the copy: from here on the machine is overwritten and the start cannot
  // be refused.
  if (start + size_t(length) > words) return refuse("its words run past the bank");

  // A script started by another one (a call, a jump, a choice) goes on in the same window.
  if (ScriptMachine.RunningFlag == kScriptEnded) ScriptMachine.HasMessage = false;
  ScriptMachine.ScriptNumber = number;
  ScriptMachine.ScriptBank = bank;
  ScriptMachine.EffectState = 0;
  ScriptRequests.CutAwayPlace = -1;
  // Clears the words that a longer script before this one would leave behind its end.
  ScriptMachine.ScriptBuffer.fill(0);
  for (int32_t k = 0; k < length; ++k)
    ScriptMachine.ScriptBuffer[size_t(k)] = WordAt(*bytes, start + size_t(k));
  ScriptMachine.ScriptLength = length;
  ScriptMachine.ProgramCounter = 0;
  ScriptMachine.RunningFlag = kScriptRunning;
}

void ExecuteCommand(int32_t kind) {
  ScriptMachineRecord& m = ScriptMachine;
  // RunScriptFrame checks the upper end itself; this also covers callers that execute a single
  // command directly.
  if (m.ProgramCounter < 0 || m.ProgramCounter >= m.ScriptLength ||
      m.ProgramCounter >= kScriptBufferWords) {
    StopScript();
    return;
  }
  ScriptCommand c = SplitCommand(m.ScriptBuffer[size_t(m.ProgramCounter)]);
  // The caller's kind overrides the one in the word. RunScriptFrame passes the kind it has just
  // decoded, so there the two agree.
  c.Kind = kind & 3;
  // Counter and flag are set before the command runs because the command may change both:
  // StartScript puts the counter at 0, which a later increment would turn into 1, and a pause or
  // an end must be the flag that remains.
  ++m.ProgramCounter;
  m.RunningFlag = kScriptRunning;
  switch (c.Kind) {
    case 0:
      FetchMessage(c.C, std::string(), uint32_t(c.B));
      // In bank 1 the codes from 20 up are shifted by 100, so 25 becomes 125 while 19 stays 19.
      m.Speaker = m.ScriptBank == 1 && c.A > 19 ? c.A + 100 : c.A;
      m.HasMessage = true;
      return Pause();
    case 1:
      return DisplayCommand(c);
    case 2:
      return DataCommand(c);
    default:
      return SceneCommand(c);
  }
}

// Returns the flag for the next frame and leaves storing it to RunScriptFrame. The kind of the
// last command decides what is waited for: 0 a key, 1 the wait counter, and the others nothing
// beyond this frame.
int32_t ScriptFrameStep(int32_t kind) {
  ScriptMachineRecord& m = ScriptMachine;
  if (m.RunningFlag == kScriptEnded) {
    m.ShakeOffset = 0;
    return kScriptEnded;
  }
  DrawScriptEffect();
  // The message window goes over the effect. Through a pause that is not a message of its own
  // (a wait, the dark screen of display 14) the script's message stays, still typing but
  // without the arrow or the choice cursor, as no key is read then.
  if (kind != 0) {
    if (m.HasMessage) {
      DrawMessageFrame();
      DrawPortrait(m.Speaker);
      DrawMessageMarks(false, false);
    }
    if (kind != 1) return kScriptRunning;
    // The first count falls in the frame of the command itself: with B 30 the thirtieth step
    // reaches 0 and lets the script go on in the following frame. B of 0 or 1 costs just one
    // frame.
    --m.WaitCounter;
    return m.WaitCounter >= 1 ? kScriptPaused : kScriptRunning;
  }
  DrawMessageFrame();
  DrawPortrait(m.Speaker);
  bool complete = DrawMessage(0);
  uint32_t& key = Input.KeyEvent;
  if (key == KEY_A) {
    // The key is used up so that one press cannot both reveal the text and dismiss it. The first A
    // completes a message that is still typing, the next one answers it.
    key = 0;
    if (!complete) {
      RevealWholeMessage();
      return kScriptPaused;
    }
    bool takeFirst = Scene.ChoiceMode == 1;
    // The choice is cleared before the next script starts, so its first message does not come up
    // with an old choice cursor.
    Scene.ChoiceMode = 0;
    // A first option that names no script goes on with the next command, as the second does.
    if (takeFirst) StartScript(m.PendingChoice, m.ScriptBank);
    // The flag still says paused unless StartScript changed it. A refused start has set it to
    // ended, which must survive; everything else becomes running.
    return m.RunningFlag == kScriptEnded ? kScriptEnded : kScriptRunning;
  }
  if (Scene.ChoiceMode != 0 && (key == KEY_LEFT || key == KEY_RIGHT)) {
    Scene.ChoiceMode = key == KEY_LEFT ? 1 : 2;
    key = 0;
  }
  return kScriptPaused;
}

// Runs one frame of the current script. A paused script skips the loop and only gets its frame
// step; a last message is therefore answered first, and the script ends in the next frame when the
// counter is found at its end.
int32_t RunScriptFrame() {
  ScriptMachineRecord& m = ScriptMachine;
  for (int32_t executed = 0; m.RunningFlag == kScriptRunning; ++executed) {
    if (m.ProgramCounter >= m.ScriptLength) {
      StopScript();
      break;
    }
    // The count covers the whole frame, including scripts entered by conditional jumps, so a loop
    // among them is broken here instead of hanging the game.
    if (executed >= kMaxCommandsPerFrame) {
      LogWarn("Script {} of bank {} ran {} commands without pausing; stopped", m.ScriptNumber,
              m.ScriptBank, executed);
      StopScript();
      break;
    }
    // Kept in the machine because the later frames of a pause execute nothing and still have to
    // know what they are waiting for.
    m.LastKind = SplitCommand(m.ScriptBuffer[size_t(m.ProgramCounter)]).Kind;
    ExecuteCommand(m.LastKind);
  }
  m.RunningFlag = ScriptFrameStep(m.LastKind);
  return m.RunningFlag;
}

bool ScriptCondition(int32_t d, int32_t c) {
  const auto& counts = Chips.LibraryCounts;
  switch (d) {
    case 0:
      // The operand counts hundreds, as in data operation 7: c of 25 asks for 2500.
      return int64_t(Player.Varnos) >= int64_t(c) * 100;
    case 1:
      return int64_t(counts[0]) + counts[1] + counts[2] + counts[3] >= c;
    case 2:
      return counts[0] >= c;
    case 3:
      return counts[1] >= c;
    case 4:
      return counts[2] >= c;
    case 5:
      return Player.Skorlets >= c;
    case 6:
      // The operand packs two numbers, the counter in the last two digits and the least value in
      // front: 203 asks whether counter 3 is at least 2.
      return c >= 0 && c % 100 < kProgressCounterCount &&
             Progress.ProgressCounters[size_t(c % 100)] >= c / 100;
    case 7:
      return Progress.RequestCompleted != 0;
    case 8:
      // Bits 16 to 23 of an entry's word hold the number of copies, so this asks whether the pack
      // has at least one.
      return c >= 0 && c < kChipEntryCount && (Chips.ChipEntryTable[size_t(c)] >> 16 & 0xFF) > 0;
    case 9:
      return Progress.ScenarioStep >= c;
    case 10:
      return Progress.RequestStep >= c;
    case 11:
      return Progress.ScenarioStep == c;
    case 12:
      return Progress.RequestStep == c;
    case 13:
      return Store.ScratchpadHeader[kHeaderEndingMarker] != 0;
    case 14:
      return Store.ScratchpadHeader[kHeaderAllRequestsCleared] != 0;
    default:
      // An unknown condition counts as not met, so its jump is not taken.
      return false;
  }
}

}  // namespace vyr
