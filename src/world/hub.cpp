// The hub's records, the place tables read from the scenario area, the place pictures and
// entering a place.
#include "world/hub.h"

#include <fmt/format.h>

#include <algorithm>

#include "resources/game_state.h"
#include "world/hub_internal.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "scripts/scripts.h"
#include "resources/scratchpad.h"
#include "runtime/colours.h"
#include "runtime/graphics.h"
#include "runtime/log.h"
#include "runtime/sprites.h"

namespace vyr {

// Keeps the hub's three shared records and moves a place from the scenario area to the screen.
// Place records are decoded into PlaceData, and the states in World then select which byte of a
// record word gives a person's figure, script or arrival script. EnterPlace ties this together: it
// sets Hub.ShownPlace, refreshes records and picture on an arrival, paints canvas 0 and has
// RecountHubTargets rebuild the lists. Those lists are derived from the shown place and the World
// states, so they are stale after a change until recounted.
PlaceDataRecord PlaceData;
HubRecord Hub;
PlacePictureRecord PlacePictures;

void ResetPlaceData() {
  PlaceData = PlaceDataRecord{};
}
void ResetHub() {
  Hub = HubRecord{};
}
// Clearing LengthsRead makes the next LoadPlacePicture read the length table from the pack again.
void ResetPlacePictures() {
  PlacePictures.Picture = SheetImage();
  PlacePictures.PictureNumber = -1;
  PlacePictures.Lengths.fill(0);
  PlacePictures.LengthsRead = false;
}

namespace {

constexpr int32_t kPictureSegment = 3;
constexpr int32_t kPictureTableBytes = kPlacePictureCount * 4;
constexpr int32_t kNobody = 31;
constexpr int32_t kArrivalSlot = 3;  // the person-slot state that selects the arrival script

// Reads a big-endian word: bytes 00 00 01 2C give 300. Bytes past the end count as zero but still
// shift, so those present keep their place value.
uint32_t SegmentWord(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t word = 0;
  for (size_t k = 0; k < 4; ++k) {
    word <<= 8;
    if (offset + k < bytes.size()) word |= bytes[offset + k];
  }
  return word;
}

// Byte `index` (0..3, from bits 0..7) of a record word.
int32_t ByteOf(uint32_t word, int32_t index) {
  return int32_t(word >> (8 * index) & 0xFF);
}

bool IsPlace(int32_t place) {
  return place >= 0 && place < kPlaceCount;
}

// Null for anything that is not a place, which callers must test. Word 0 packs the destinations,
// words 1..3 the people's scripts, 4 the arrival script, 5..7 the figures and 8 the jack-ins.
const std::array<uint32_t, kPlaceRecordWords>* RecordOf(int32_t place) {
  return IsPlace(place) ? &PlaceData.Records[size_t(place)] : nullptr;
}

// The slot is not checked here: callers pass a person slot 0..2 or kArrivalSlot. A place without
// states reads as state 0, which ByState turns into its `none` value.
int32_t SlotState(int32_t place, int32_t slot) {
  if (place < 0 || place >= kPlaceStateCount) return 0;
  return World.PersonSlotStates[size_t(place)][size_t(slot)];
}

// The byte a state 1..4 selects in a record word; state 0 (or a damaged one) selects `none`.
int32_t ByState(uint32_t word, int32_t state, int32_t none) {
  if (state < 1 || state > 4) return none;
  return ByteOf(word, state - 1);
}

// Reads the 21 place records from the scenario area; bytes past the image read as zero.
void ReadPlaceRecords() {
  const int64_t base = Store.ScratchpadHeader[kHeaderScenarioBase];
  const int64_t size = int64_t(Store.Scratchpad.size());
  if (base < 0 || base + kPlaceRecordBytes > size)
    LogWarnOnce("place-records",
                fmt::format("The place records at {} run past the {}-byte image", base, size));
  for (int32_t r = 0; r < kPlaceRecordCount; ++r) {
    for (int32_t w = 0; w < kPlaceRecordWords; ++w) {
      uint32_t word = 0;
      for (int32_t k = 0; k < 4; ++k) {
        // Records lie back to back, 36 bytes each, so record 20 starts at base + 720.
        const int64_t at = base + (r * kPlaceRecordWords + w) * 4 + k;
        word = word << 8 | (at >= 0 && at < size ? Store.Scratchpad[size_t(at)] : 0);
      }
      PlaceData.Records[size_t(r)][size_t(w)] = word;
    }
  }
}

// The place picture and its frame into canvas 0, the backdrop the sub-scenes of the place draw
// on. The hub itself repaints the same each frame, as a battle may have used the canvas since.
void PaintCanvas() {
  Graphics& g = CanvasGraphics[0];
  if (!g.present()) return;
  g.colour() = kHubBackdropColour;
  g.FillRect(0, 0, 240, 240);
  const SheetImage& picture = PlacePictures.Picture;
  if (!picture.texture) return;
  const int32_t w = int32_t(picture.width), h = int32_t(picture.height);
  g.colour() = kPictureFrameColour;
  // The frame is a filled box one pixel larger on each side; the picture drawn next covers all but
  // that border, so the order matters.
  g.FillRect(kPicturePlaceX - 1, kPicturePlaceY - 1, w + 2, h + 2);
  g.DrawImage(picture, kPicturePlaceX, kPicturePlaceY);
}

void ReadPictureLengths() {
  const std::vector<uint8_t>& pack = Store.DataSegments[kPictureSegment];
  if (pack.size() < size_t(kPictureTableBytes))
    LogWarnOnce("place-picture-table",
                fmt::format("The place picture pack holds {} bytes, less than its length table",
                            pack.size()));
  for (int32_t k = 0; k < kPlacePictureCount; ++k)
    PlacePictures.Lengths[size_t(k)] = SegmentWord(pack, size_t(k) * 4);
  // Set even when the pack was too short: the missing lengths stay zero and the table is not read
  // again.
  PlacePictures.LengthsRead = true;
}

}  // namespace

void LoadPlacePicture(int32_t picture) {
  if (!PlacePictures.LengthsRead) ReadPictureLengths();
  // The old picture is dropped first, so each early return below leaves no picture and number -1.
  PlacePictures.Picture = SheetImage();
  PlacePictures.PictureNumber = -1;
  if (picture < 0 || picture >= kPlacePictureCount) {
    LogWarnOnce(
        fmt::format("place-picture-{}", picture),
        fmt::format("Place picture {} is not in the pack of {}", picture, kPlacePictureCount));
    return;
  }
  const std::vector<uint8_t>& pack = Store.DataSegments[kPictureSegment];
  // Lengths are summed wide, and a picture that runs past the segment takes what remains.
  uint64_t start = kPictureTableBytes;
  // Pictures follow the 88-byte table without gaps: with lengths 100 and 50 in front, picture 2
  // starts at 238.
  for (int32_t k = 0; k < picture; ++k) start += PlacePictures.Lengths[size_t(k)];
  if (start >= pack.size()) return;
  // The subtraction cannot wrap, as start is below the pack size here.
  const uint64_t length =
      std::min<uint64_t>(PlacePictures.Lengths[size_t(picture)], pack.size() - start);
  if (length == 0) return;
  PlacePictures.Picture =
      DecodeSheetImage(std::span<const uint8_t>(pack.data() + start, size_t(length)));
  if (PlacePictures.Picture.texture)
    PlacePictures.PictureNumber = picture;
  else
    LogWarnOnce(fmt::format("place-picture-decode-{}", picture),
                fmt::format("Place picture {} does not decode", picture));
}

void LoadPlaceData() {
  ReadPlaceRecords();
  const uint32_t looks = PlaceData.Records[kLookRecord][0];
  // Only this load sets the look words from the record; EnterPlace rereads the records but leaves
  // LookWords alone.
  for (int32_t k = 0; k < kLookWordCount; ++k) PlaceData.LookWords[size_t(k)] = ByteOf(looks, k);
}

int32_t PersonFigure(int32_t place, int32_t slot) {
  const auto* record = RecordOf(place);
  if (!record || slot < 0 || slot >= kHubPeople) return kNobody;
  const int32_t state = SlotState(place, slot);
  // The third figure's codes are stored 100 below the code (it is drawn from the cyber set).
  const int32_t code = ByState((*record)[size_t(5 + slot)], state, kNobody);
  // A stored 7 becomes 107, and nobody becomes 131 for this slot, which is why RecountHubTargets
  // compares it modulo 100.
  return slot == 2 ? code + 100 : code;
}

int32_t PersonScript(int32_t place, int32_t slot) {
  const auto* record = RecordOf(place);
  if (!record || slot < 0 || slot >= kHubPeople) return 0;
  return ByState((*record)[size_t(1 + slot)], SlotState(place, slot), 0);
}

int32_t LookScript() {
  for (int32_t k = 0; k < kLookWordCount; ++k) {
    const int32_t v = PlaceData.LookWords[size_t(k)];
    if (v == 0) continue;
    if (v > 4) {
      LogWarnOnce(fmt::format("look-word-{}-{}", k, v),
                  fmt::format("Look word {} holds {}, which names no look script", k, v));
      return 0;
    }
    // With look words 0, 2, 0, 0 this takes byte 1 of word 2.
    return ByteOf(PlaceData.Records[kLookRecord][size_t(1 + k)], v - 1);
  }
  return 0;
}

void RecountHubTargets() {
  const int32_t place = Hub.ShownPlace;
  const auto* record = RecordOf(place);
  Hub.DestinationCount = 0;
  Hub.JackInCount = 0;
  Hub.PeopleCount = 0;
  for (int32_t slot = 0; slot < kHubPeople; ++slot)
    ScriptMachine.PlaceFigures[size_t(slot)] = PersonFigure(place, slot);
  if (record) {
    // The unlocked counts limit the lists; an entry naming no place ends the destinations
    // (place 20 is the look-script record, not a place).
    const int32_t unlockedDestinations = World.DestinationCounts[size_t(place)];
    for (int32_t k = 0; k < kDestinationSlots && k < unlockedDestinations; ++k) {
      // Each destination takes five bits: 0x143 holds 3 in the lowest field and 10 in the next.
      const int32_t destination = int32_t((*record)[0] >> (5 * k) & 31);
      if (!IsPlace(destination)) break;
      Hub.Destinations[size_t(Hub.DestinationCount++)] = destination;
    }
    const uint32_t jack = (*record)[8];
    const int32_t unlockedJackIns = World.JackInCounts[size_t(place)];
    for (int32_t k = 0; k < kJackInSlots && k < unlockedJackIns; ++k) {
      // Bytes 0 and 1 are the areas, bytes 2 and 3 the matching computers.
      const JackInEntry entry{ByteOf(jack, k), ByteOf(jack, 2 + k)};
      if (entry.Computer >= 32) break;
      // The terminal's entries are not field areas, so the area limit does not apply there.
      if (entry.Area >= kAreaCount && place != kTerminalPlace) {
        LogWarnOnce(fmt::format("jack-in-area-{}-{}", place, k),
                    fmt::format("Place {} jack-in entry {} leads to area {}, which does not "
                                "exist; the list ends there",
                                place, k, entry.Area));
        break;
      }
      Hub.JackIns[size_t(Hub.JackInCount++)] = entry;
    }
  }
  const auto& figures = ScriptMachine.PlaceFigures;
  for (int32_t slot = 0; slot < kHubPeople; ++slot) {
    const int32_t code = figures[size_t(slot)];
    const bool present = slot < 2 ? code >= 0 && code < kNobody : code >= 0 && code % 100 < kNobody;
    // Stores slot numbers without gaps: if only slots 0 and 2 are occupied, People starts 0, 2 and
    // the count is 2.
    if (present) Hub.People[size_t(Hub.PeopleCount++)] = slot;
  }
}

void EnterPlace(int32_t place, bool withArrival) {
  // Must come before the arrival script is started below, or it would stop that one.
  StopScript();
  if (!IsPlace(place))
    LogWarnOnce(fmt::format("enter-place-{}", place),
                fmt::format("Place {} does not exist; the hub shows nobody there", place));
  // Set before RecountHubTargets, which takes its place from here.
  Hub.ShownPlace = place;
  if (withArrival) {
    ReadPlaceRecords();
    LoadPlacePicture(place);
    if (const auto* record = RecordOf(place))
      StartScript(ByState((*record)[4], SlotState(place, kArrivalSlot), 0), 0);
  }
  PaintCanvas();
  RecountHubTargets();
  HubShared.HubSubState = kHubIconMenu;
  Hub.ListCursor = 0;
  // -1 matches no hub state, so the message held from before does not count as current.
  Hub.HelpState = -1;
}

}  // namespace vyr
