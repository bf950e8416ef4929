// The field's area: decoding an area from the map block, its record and the area-wide tables;
// the cells, the walking code with its foot-box probes and reach boxes, and the encounter
// choice.
#include <fmt/format.h>

#include <algorithm>

#include "world/field.h"
#include "world/field_parts.h"
#include "resources/game_state.h"
#include "world/goods.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace vyr {

// Turns the stored data of an area into the live Area record and answers the questions that
// walking asks of it. LoadAreaAt unpacks the map, the area's record and its table words, settles
// what each cell acts as, has the ground pre-drawn and only then puts the objects into the cells.
// From there CellAt, FeetCell and MovePlayer work on Area.Cells alone, and MovePlayer leaves the
// object it ran into in Field for the action key. AreaTables is read once and kept until
// ResetField. ChooseEncounter draws on the loaded list, so an area must be loaded first.
AreaRecord Area;
AreaTablesRecord AreaTables;
FieldRecord Field;

// Clearing AreaTables also clears its Read flag, so the next area load reads the tables again.
void ResetField() {
  Area = AreaRecord{};
  AreaTables = AreaTablesRecord{};
  Field = FieldRecord{};
}

namespace {

constexpr int32_t kMapSegment = 6;
constexpr int32_t kAreaTableSegment = 7;
// Each cell takes half a byte, so a map is 432 / 2 = 216 bytes.
constexpr int32_t kMapBlockBytes = kMapCells / 2;
constexpr int32_t kAreaRecordsOffset = 836;  // in the scenario area
// Twelve words: 0 and 1 hold the exits, 2 to 5 the pick-ups, 6 and 7 the doors, 8 to 11 the event
// points.
constexpr int32_t kAreaRecordBytes = 48;
constexpr int32_t kJackOutLimit = 100;  // exit 7 values below this name a place

// Reach boxes of event points by trigger type: right, left, bottom and top limits of the
// player's position within the point's cell (x for right/left, y + 8 for bottom/top). Type 0
// is the plain box, type 1 a wider one; the others are this game's variations.
constexpr int32_t kReachBoxes[kReachTypes][4] = {
    {26, 3, 22, 8}, {29, 6, 22, 4},  {29, 0, 29, 0},  {20, 9, 22, 8},
    {26, 3, 16, 4}, {26, 3, 29, 14}, {14, 0, 22, 8},  {29, 15, 22, 8},
    {29, 0, 22, 8}, {26, 3, 29, 0},  {22, 7, 20, 10},
};

uint32_t SegmentWord(const std::vector<uint8_t>& bytes, size_t index) {
  uint32_t word = 0;
  for (size_t k = 0; k < 4; ++k) {
    size_t at = index * 4 + k;
    // The first byte ends up highest, and bytes past the end count as zero, so a short segment
    // never causes a read out of bounds.
    word = word << 8 | (at < bytes.size() ? bytes[at] : 0);
  }
  return word;
}

void ReadAreaTables() {
  const std::vector<uint8_t>& bytes = Store.DataSegments[kAreaTableSegment];
  if (bytes.size() < size_t(kBackdropColours + kAreaCount * 4) * 4)
    LogWarnOnce(
        "field-area-tables",
        fmt::format("The area tables hold {} bytes; the missing ones read as zero", bytes.size()));
  // One running index serves all three loops, so their order is the segment's layout: 14 colours,
  // 69 area words, then three encounter words per area, 290 words in all.
  size_t word = 0;
  for (auto& colour : AreaTables.BackdropColours) colour = SegmentWord(bytes, word++);
  for (auto& areaWord : AreaTables.AreaWords) areaWord = SegmentWord(bytes, word++);
  for (auto& encounters : AreaTables.EncounterWords)
    for (auto& w : encounters) w = SegmentWord(bytes, word++);
  // Set even when the segment was too short, so the zeros stay until ResetField.
  AreaTables.Read = true;
}

uint32_t AreaRecordWord(int32_t area, int32_t word) {
  // For area 3, word 6, the offset from this base is 836 + 3 * 48 + 4 * 6 = 1004.
  int64_t base = Store.ScratchpadHeader[kHeaderScenarioBase];
  return uint32_t(
      ReadWordBE(base + kAreaRecordsOffset + int64_t(kAreaRecordBytes) * area + 4 * word));
}

void ReadAreaRecord(int32_t area) {
  // Two exits share a word, the lower half first: exit 10 (k = 3) is the upper half of word 1.
  for (int32_t k = 0; k < kExitCount; ++k)
    Area.Exits[size_t(k)] = int32_t(AreaRecordWord(area, k / 2) >> (16 * (k % 2)) & 0xFFFF);
  for (int32_t s = 0; s < 4; ++s) {
    uint32_t w = AreaRecordWord(area, 2 + s);
    PickUpSlot& p = Area.PickUps[size_t(s)];
    p.Kind = int32_t(w & 0x1F);
    p.Value = int32_t(w >> 5 & 0x1FF);
    // The field has nine bits, so the stored value ends at 511 and the amount at 5110.
    if (p.Kind == kGoodsVarnos) p.Value *= 10;
    p.Column = int32_t(w >> 14 & 0x1F);
    p.Row = int32_t(w >> 19 & 0x1F);
    // A slot with neither kind nor value is empty. Clearing its state here keeps LoadAreaAt from
    // placing an object for it later, so this must run before the placing.
    if (p.Kind == 0 && p.Value == 0) World.PickUpStates[size_t(area)][size_t(s)] = 0;
  }
  for (int32_t d = 0; d < 2; ++d) {
    uint32_t w = AreaRecordWord(area, 6 + d);
    DoorSlot& door = Area.Doors[size_t(d)];
    // Script numbers are one byte each; 0 means none, since StartFieldScript ignores it.
    door.Scripts = {int32_t(w & 0xFF), int32_t(w >> 8 & 0xFF)};
    door.Column = int32_t(w >> 16 & 0x1F);
    door.Row = int32_t(w >> 21 & 0x1F);
  }
  for (int32_t i = 0; i < 4; ++i) {
    uint32_t w = AreaRecordWord(area, 8 + i);
    EventPointSlot& point = Area.EventPoints[size_t(i)];
    point.Trigger = int32_t(w & 0x1F);
    point.Scripts = {int32_t(w >> 5 & 0xFF), int32_t(w >> 13 & 0xFF)};
    // Five bits reach 31, beyond the map's 24 columns and 18 rows, which is why PlaceObject checks
    // the position.
    point.Column = int32_t(w >> 21 & 0x1F);
    point.Row = int32_t(w >> 26 & 0x1F);
  }
}

bool OnMap(int32_t column, int32_t row) {
  return column >= 0 && column < kMapColumns && row >= 0 && row < kMapRows;
}

// Object cells come from the record; one whose cell lies off the map is left out.
void PlaceObject(int32_t area, const char* what, int32_t slot, int32_t column, int32_t row,
                 int32_t code) {
  if (!OnMap(column, row)) {
    LogWarnOnce(fmt::format("field-object-{}-{}-{}", area, what, slot),
                fmt::format("Area {}: {} {} lies off the map at column {}, row {}; left out", area,
                            what, slot, column, row));
    return;
  }
  // Whatever was in the cell is replaced, so of two objects sharing a cell the one placed later
  // stays.
  Area.Cells[size_t(row * kMapColumns + column)] = code;
}

bool IsConveyor(int32_t code) {
  // In this order the codes less 3 are the direction numbers 0..3 that RideConveyor uses.
  return code >= 3 && code <= 6;
}

// Cells the player may stand on: floors, conveyors, exits and step-on event points.
bool Walkable(int32_t code) {
  // Wall is 0 and has no object bit set, so the last test would let it through.
  if (code == kCellWall) return false;
  if (code & kCellEventPoint) {
    int32_t slot = code & 3;
    return Area.EventPoints[size_t(slot)].Trigger == kStepOnTrigger;
  }
  // Ground codes stay below 32 and carry neither bit.
  return (code & (kCellPickUp | kCellDoor)) == 0;
}

const int32_t* ReachBox(int32_t trigger) {
  if (trigger == kStepOnTrigger) {
    static constexpr int32_t kWholeCell[4] = {kCellSize - 1, 0, kCellSize - 1, 0};
    return kWholeCell;
  }
  // A record's five bits can name types up to 30 that have no box here.
  if (trigger < 0 || trigger >= kReachTypes) {
    LogWarnOnce(fmt::format("field-trigger-{}", trigger),
                fmt::format("Event point trigger type {} has no reach box; the plain one is used",
                            trigger));
    return kReachBoxes[0];
  }
  return kReachBoxes[trigger];
}

// Whether the player, blocked while moving (horizontally when dx is not 0), reaches the object in
// cell `cell`.
bool InReach(int32_t code, int32_t cell, int32_t dx) {
  const int32_t column = cell % kMapColumns, row = cell / kMapColumns;
  // The player stands beside the object's cell, so the offset along the movement may lie outside
  // 0..29. Only the offset across it is tested.
  const int32_t inX = Player.PlayerX - column * kCellSize;
  const int32_t inY = Player.PlayerY + 8 - row * kCellSize;
  // A door is reached from wherever the player bumps into it.
  if (code & kCellDoor) return true;
  // Walking sideways at a pick-up in row 4, which starts at y 120, PlayerY 125 gives inY 13 and
  // reaches it; 134 gives 22 and does not.
  if (code & kCellPickUp) return dx != 0 ? inY >= 9 && inY <= 21 : inX >= 4 && inX <= 25;
  if (code & kCellEventPoint) {
    const int32_t* box = ReachBox(Area.EventPoints[size_t(code & 3)].Trigger);
    return dx != 0 ? inY >= box[3] && inY <= box[2] : inX >= box[1] && inX <= box[0];
  }
  return false;
}

}  // namespace

void DirectionStep(int32_t direction, int32_t& dx, int32_t& dy) {
  static constexpr int32_t kSteps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  // Numbers out of range take the nearest direction: -1 acts as left, 7 as down.
  const auto& s = kSteps[std::clamp(direction, 0, 3)];
  dx = s[0];
  dy = s[1];
}

int32_t CellAt(int32_t x, int32_t y) {
  // Must come before the division, which rounds towards zero: x = -5 would otherwise count as
  // column 0.
  if (x < 0 || y < 0) return kCellWall;
  const int32_t column = x / kCellSize, row = y / kCellSize;
  if (!OnMap(column, row)) return kCellWall;
  return Area.Cells[size_t(row * kMapColumns + column)];
}

bool IsConveyorCell(int32_t code) {
  return IsConveyor(code);
}

int32_t MovePlayer(int32_t dx, int32_t dy, int32_t distance, bool probeOnly) {
  // Every call forgets the last object, so what is in reach always belongs to the latest move or
  // probe.
  Field.ObjectInReach = -1;
  Field.ReachCell = -1;
  int32_t moved = 0;
  // Goes pixel by pixel, so the player ends flush against an obstacle: blocked at the fourth
  // pixel, a walk of 5 returns 3.
  for (int32_t step = 0; step < distance; ++step) {
    const int32_t x = Player.PlayerX + dx, y = Player.PlayerY + dy;
    if (x < kPlayerMinX || x > kPlayerMaxX || y < kPlayerMinY || y > kPlayerMaxY) break;
    // The corners of the foot box. They lie 16 pixels apart across and 10 down, less than a cell,
    // so no cell can slip between them.
    const int32_t probes[4][2] = {{x - 8, y}, {x + 8, y}, {x - 8, y + 10}, {x + 8, y + 10}};
    bool blocked = false;
    for (const auto& p : probes) {
      const int32_t code = CellAt(p[0], p[1]);
      if (Walkable(code)) continue;
      blocked = true;
      const bool object = (code & (kCellPickUp | kCellDoor | kCellEventPoint)) != 0;
      // The first object found in reach is kept; further ones only block the way.
      if (!object || Field.ObjectInReach >= 0) continue;
      // An object code proves that the probe lies on the map, as CellAt gives wall elsewhere, so
      // the index is valid.
      const int32_t cell = (p[1] / kCellSize) * kMapColumns + p[0] / kCellSize;
      if (InReach(code, cell, dx)) {
        Field.ObjectInReach = code;
        Field.ReachCell = cell;
      }
    }
    // A probe ends after looking one pixel ahead, whatever the distance.
    if (blocked || probeOnly) break;
    Player.PlayerX = x;
    Player.PlayerY = y;
    ++moved;
  }
  return moved;
}

void LoadArea(int32_t area, bool keepPosition) {
  LoadAreaAt(area, keepPosition ? -1 : 0);
}

void LoadAreaAt(int32_t area, int32_t entryPoint) {
  // A refused number leaves the current area and the player untouched.
  if (area < 0 || area >= kAreaCount) {
    LogWarn("Area {} does not exist (areas are 0..{}); nothing loaded", area, kAreaCount - 1);
    return;
  }
  Player.CurrentArea = area;
  // Only records the number. Starting the music is the caller's task, so that FinishLeaving can
  // compare old and new and let the same tune play on.
  Area.Music = Progress.ChapterCounter == 8 && area > 63 ? 8 : 4;
  if (!AreaTables.Read) ReadAreaTables();

  // The map block: two cells per byte, the high nibble first.
  const std::vector<uint8_t>& maps = Store.DataSegments[kMapSegment];
  const size_t start = size_t(kMapBlockBytes) * size_t(area);
  if (maps.size() < start + kMapBlockBytes)
    LogWarnOnce(
        fmt::format("field-map-{}", area),
        fmt::format("The map of area {} is missing from the map block; it reads as walls", area));
  for (int32_t k = 0; k < kMapCells; ++k) {
    const size_t at = start + size_t(k / 2);
    const uint8_t byte = at < maps.size() ? maps[at] : 0;
    // Cell 5 is the low half of the block's third byte.
    Area.Cells[size_t(k)] = k % 2 == 0 ? byte >> 4 : byte & 15;
  }
  // The exits read here decide below how code 7 acts, and the objects' columns and rows are needed
  // for placing them.
  ReadAreaRecord(area);
  const uint32_t areaWord = AreaTables.AreaWords[size_t(area)];
  Area.TileSet = int32_t(areaWord & 15);
  Area.EncounterFactor = int32_t(areaWord >> 8 & 0xFF);
  for (int32_t k = 0; k < kAreaEncounters; ++k) {
    // Three ten-bit numbers share a word: entry 7 is bits 10..19 of the area's third word.
    const uint32_t w = AreaTables.EncounterWords[size_t(area)][size_t(k / 3)];
    Area.Encounters[size_t(k)] = int32_t(w >> (10 * (k % 3)) & 0x3FF);
  }
  // A factor of 0 turns the area's random battles off. Handset files may hold 0 there in areas
  // that list encounters, so a player who misses the battles finds the reason in the log.
  if (Area.EncounterFactor == 0 &&
      std::any_of(Area.Encounters.begin(), Area.Encounters.end(), [](int32_t e) { return e != 0; }))
    LogWarnOnce(fmt::format("field-no-factor-{}", area),
                fmt::format("Area {} lists encounters but its encounter factor (bits 8..15 of its "
                            "area word) is 0: it has no random battles",
                            area));

  // The backdrop colour: its index shares the tile set's four bits, but the colour table is
  // shorter; indices past it take the first colour.
  int32_t colourIndex = Area.TileSet;
  if (colourIndex >= kBackdropColours) {
    LogWarnOnce(fmt::format("field-colour-{}", area),
                fmt::format("Area {} names backdrop colour {}; there are {}", area, colourIndex,
                            kBackdropColours));
    colourIndex = 0;
  }
  const uint32_t colour = AreaTables.BackdropColours[size_t(colourIndex)];
  // The table holds 0x00BBGGRR, so the three parts come out as red, green and blue.
  World.FieldBackdrop = {int32_t(colour & 0xFF), int32_t(colour >> 8 & 0xFF),
                         int32_t(colour >> 16 & 0xFF)};
  Area.Backdrop = 0xFF000000u | (colour & 0xFFFFFF);

  // Codes with another look become the codes they act as; the look is kept for drawing.
  std::array<int32_t, kMapCells> looks{};
  const int32_t exit7 = Area.Exits[0];
  // Below 100 the value names a place, and exit 7 is open only if that is the place the player is
  // in: value 2 works in place 2 and turns to plain floor in place 3.
  const bool exit7Leads = exit7 >= kJackOutLimit || exit7 == Player.CurrentPlace;
  for (int32_t row = 0; row < kMapRows; ++row) {
    for (int32_t column = 0; column < kMapColumns; ++column) {
      const size_t k = size_t(row * kMapColumns + column);
      int32_t& code = Area.Cells[k];
      // Saved before the code is changed below.
      looks[k] = code;
      if (code == 11) {
        code = kCellWall;
      } else if (code >= 12 && code <= 15) {
        code -= 5;
      } else if (code == kFirstExitCode && !exit7Leads) {
        code = kCellFloorAlt;
        looks[k] = kCellFloorAlt;
      }
      // Tests the settled code, so exits with the other look count as entry points too. If no cell
      // matches, the position stays; if several do, the last one wins.
      if (entryPoint >= 0 && code == entryPoint + kFirstExitCode) {
        Player.PlayerX = kCellSize * column + 15;
        // Puts the foot box, 10 pixels tall, at 8..18 of the cell: column 4, row 2 gives (135,
        // 68), and FeetCell finds that same cell.
        Player.PlayerY = kCellSize * row + 8;
      }
    }
  }
  // The canvases hold ground only. Objects go into Area.Cells alone, so one that is taken vanishes
  // without drawing the area again.
  PreDrawArea(looks);

  for (int32_t s = 0; s < 4; ++s) {
    const PickUpSlot& p = Area.PickUps[size_t(s)];
    if (World.PickUpStates[size_t(area)][size_t(s)] != 0)
      PlaceObject(area, "pick-up", s, p.Column, p.Row, kCellPickUp + s);
  }
  for (int32_t d = 0; d < 2; ++d) {
    const DoorSlot& door = Area.Doors[size_t(d)];
    if (World.DoorStates[size_t(area)][size_t(d)] != 0)
      PlaceObject(area, "door", d, door.Column, door.Row, kCellDoor + d);
  }
  for (int32_t i = 0; i < 4; ++i) {
    const EventPointSlot& point = Area.EventPoints[size_t(i)];
    // Trigger 0 marks an unused point here, although the reach boxes do have a type 0.
    if (World.EventPointStates[size_t(area)][size_t(i)] != 0 && point.Trigger > 0)
      PlaceObject(area, "event point", i, point.Column, point.Row, kCellEventPoint + i);
  }

  Field.ObjectInReach = -1;
  Field.ReachCell = -1;
  // Arriving on an exit must not leave again at once.
  Field.WarpCell = FeetCell();
  // Set before the threshold is drawn, which the factor scales.
  World.EncounterFactor = Area.EncounterFactor;
  DrawEncounterThreshold();
}

int32_t FeetCell() {
  // PlayerY + 5 is the middle of the foot box's height, so the player belongs to the cell under
  // the feet rather than the figure.
  const int32_t column = Player.PlayerX / kCellSize, row = (Player.PlayerY + 5) / kCellSize;
  if (Player.PlayerX < 0 || Player.PlayerY + 5 < 0 || !OnMap(column, row)) return -1;
  return row * kMapColumns + column;
}

int32_t CurrentAreaMusic() {
  return Area.Music;
}

// Slots number all objects in one row: 0..3 pick-ups, 4..5 doors, 6..9 event points; other numbers
// do nothing. Only the loaded cell changes. The saved state in World is left alone, so a caller
// that wants the change to outlast the next load must set that as well, as TakePickUp does.
void RewriteFieldObject(int32_t slot, int32_t code) {
  int32_t column = -1, row = -1;
  if (slot >= 0 && slot < 4) {
    column = Area.PickUps[size_t(slot)].Column;
    row = Area.PickUps[size_t(slot)].Row;
  } else if (slot >= 4 && slot < 6) {
    column = Area.Doors[size_t(slot - 4)].Column;
    row = Area.Doors[size_t(slot - 4)].Row;
  } else if (slot >= 6 && slot < 10) {
    column = Area.EventPoints[size_t(slot - 6)].Column;
    row = Area.EventPoints[size_t(slot - 6)].Row;
  }
  if (!OnMap(column, row)) return;
  Area.Cells[size_t(row * kMapColumns + column)] = code;
}

void FieldMapOrigin(int32_t& x, int32_t& y) {
  // The shake acts sideways only.
  x = -Player.PlayerX + ShakeOffset();
  y = -Player.PlayerY;
}

// Areas 0..11 may offer a special encounter: the chapter from which it appears (99 never)
// and which special it is.
constexpr int32_t kSpecialEncounters[12][2] = {{99, 0}, {2, 0},  {99, 0}, {4, 2},  {99, 0}, {6, 3},
                                               {3, 1},  {99, 0}, {7, 9},  {99, 0}, {99, 0}, {8, 7}};

int32_t ChooseEncounter() {
  const int32_t index = RandomBelow(kAreaEncounters);
  Field.EncounterIndex = index;
  Field.SpecialEncounter = -1;
  int32_t encounter = Area.Encounters[size_t(index)];
  const int32_t area = Player.CurrentArea;
  if (area >= 0 && area < 12) {
    const int32_t s = RandomBelow(15);
    // One draw in 15 considers the special, or five in 15 with the skill.
    const bool considered = Skills.SkillCounts[kSkillSpecialEncounters] != 0 ? s <= 4 : s == 0;
    const auto& [minimum, special] = kSpecialEncounters[area];
    if (considered && minimum != 99 && Progress.ChapterCounter >= minimum) {
      // Numbers from 300 are set aside in groups of four per special, the progress counter
      // choosing within the group: special 2 at progress 1 gives 300 + 8 + 1 = 309.
      encounter = 300 + 4 * special + Progress.ProgressCounters[size_t(special)];
      // The battle no longer comes from the area's list, so the index drawn above must not stand.
      Field.EncounterIndex = -1;
      Field.SpecialEncounter = special;
    }
  }
  return encounter;
}

}  // namespace vyr
