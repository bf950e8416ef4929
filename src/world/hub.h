// The location hub: the real-world places with their picture, the people standing in them and
// the four-icon menu (move, talk, jack in, look), the place tables read from the scenario area,
// the place pictures, and the jack transitions between the hub and the field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/image.h"
#include "scripts/scene_calls.h"

namespace vyr {

inline constexpr int32_t kPlaceRecordCount = 21;  // record 20 holds the look scripts
inline constexpr int32_t kPlaceRecordWords = 9;
inline constexpr int32_t kPlaceRecordBytes = kPlaceRecordCount * kPlaceRecordWords * 4;  // 756
inline constexpr int32_t kLookRecord = 20;
inline constexpr int32_t kLookWordCount = 4;
inline constexpr int32_t kPlacePictureCount = 22;  // 0..19 places, 20 title, 21 closing
inline constexpr int32_t kTitlePicture = 20;
inline constexpr int32_t kClosingPicture = 21;
inline constexpr int32_t kComputerNameCount = 30;
inline constexpr int32_t kTerminalPlace = 4;  // its jack-in list is the board and the trader
inline constexpr int32_t kDestinationSlots = 5;
inline constexpr int32_t kJackInSlots = 2;
inline constexpr int32_t kHubPeople = 3;
inline constexpr int32_t kHubMusic = 3;
inline constexpr int32_t kPicturePlaceX = 30, kPicturePlaceY = 58;

// Hub states. While a jack transition runs the state holds its kind instead (0..3).
enum HubStateValue : int32_t {
  kHubIconMenu = 0,
  kHubDestinations = 1,
  kHubTalk = 2,
  kHubJackIn = 3,
  kHubStoryEnd = 3,  // left in place when the story ends: the title then shows its ending
  kHubJackConfirm = 6,
  kHubRewardShown = 7,
};

// The jack transitions: leaving the hub, arriving in the field, arriving in the hub, leaving
// the field.
enum JackKind : int32_t {
  kJackLeaveHub = 0,
  kJackEnterField = 1,
  kJackEnterHub = 2,
  kJackLeaveField = 3,
};

// The place tables of the installed scenario, decoded from its place records.
struct PlaceDataRecord {
  std::array<std::array<uint32_t, kPlaceRecordWords>, kPlaceRecordCount> Records{};
  // Which look script the look icon runs: the first non-zero word k, value v, picks byte v - 1
  // of word 1 + k of record 20. Set from the bytes of word 0 of record 20 (byte k is word k)
  // whenever the scenario's place data is loaded.
  std::array<int32_t, kLookWordCount> LookWords{};
};
extern PlaceDataRecord PlaceData;
void ResetPlaceData();

// One entry of the jack-in list.
struct JackInEntry {
  int32_t Area = 0;
  int32_t Computer = 0;  // index into the computer-name table
  bool operator==(const JackInEntry&) const = default;
};

// The hub scene's own state (the hub state itself is HubShared.HubSubState, which the title
// reads too).
struct HubRecord {
  int32_t IconCursor = 0;  // 0 move, 1 talk, 2 jack in, 3 look
  int32_t ListCursor = 0;
  int32_t ShownPlace = 0;     // the place whose picture and people are shown
  int32_t MoveCountdown = 0;  // black frames before the chosen destination appears
  int32_t JackStep = 0;       // step of the running jack transition, 0 none
  bool JackToggle = false;    // flips each time a transition reaches its end state
  int32_t JackArea = 0;       // the area the confirmed jack-in leads to
  // Targets of the shown place, recounted when it is entered or a person's state changes.
  std::array<int32_t, kDestinationSlots> Destinations{};
  int32_t DestinationCount = 0;
  std::array<JackInEntry, kJackInSlots> JackIns{};
  int32_t JackInCount = 0;
  std::array<int32_t, kHubPeople> People{};  // person slots present, in slot order
  int32_t PeopleCount = 0;
  // The help or notice message the window shows, and the state it was fetched for.
  int32_t HelpState = -1;
  int32_t HelpCursor = -1;
  int32_t StoryEnds = 0;            // story ends seen this run (for the tests and the dump)
  bool EndingMessageShown = false;  // the last story end showed the ending message
};
extern HubRecord Hub;
void ResetHub();

// The single place picture and the pack's length table, read on first use.
struct PlacePictureRecord {
  SheetImage Picture;
  int32_t PictureNumber = -1;  // the picture held, -1 none
  std::array<uint32_t, kPlacePictureCount> Lengths{};
  bool LengthsRead = false;
};
extern PlacePictureRecord PlacePictures;
void ResetPlacePictures();

// The scene step of GameMode 5.
void HubStep();
// EnterPlace, LoadPlacePicture and RecountHubTargets, which scripts call, are declared in
// scripts/scene_calls.h.
// The installed scenario's place records and the look words.
void LoadPlaceData();

// Draws jack transition `kind` at `step` over the screen; true once it has finished.
bool JackTransition(int32_t step, int32_t kind);
// What the field does at the end of a jack-out: the current place with its arrival, the hub
// with the arrival transition.
void ArriveInHubFromField();

// The place name of place p ("" outside the table) and the computer name of index c.
const char* PlaceName(int32_t place);
const char* ComputerName(int32_t computer);

// Figure code of a person slot of a place in its current state (31: nobody).
int32_t PersonFigure(int32_t place, int32_t slot);
// The script a person slot runs in its current state (0 none).
int32_t PersonScript(int32_t place, int32_t slot);
// The look script the look icon runs now (0 none).
int32_t LookScript();

}  // namespace vyr
