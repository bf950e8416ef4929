// Scenario and request installs, the request state and the request board, over content made
// by the builder; a failed install must leave the image, the state and Vyr.sp as they were.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "resources/game_state.h"
#include "packed_content.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"
#include "runtime/byte_order.h"

namespace vyr {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// Builds a small content set in JSON, loads it afresh for each test, then runs installs, request
// clearing and board building against the global state. The fixture fills that state with marker
// values after loading, so an unwanted write shows as a changed marker. Tests read the image
// through At, relative to the scenario base, and messages through Message. Observed snapshots the
// image, the state and Vyr.sp, and the failure tests compare such snapshots. The byte patterns
// count upwards, so the expected value at an offset is the run's first value plus that offset,
// modulo 256.
json Arr(std::initializer_list<json> items) {
  // Items are pushed one at a time because the JSON library reads a braced list of pairs that each
  // start with a string as an object.
  json out = json::array();
  for (const auto& i : items) out.push_back(i);
  return out;
}
json Lines(std::initializer_list<std::string> lines) {
  json out = json::array();
  for (const auto& l : lines) out.push_back(l);
  return out;
}
json Gen(const std::string& key, json value) {
  json spec = json::object();
  spec[key] = std::move(value);
  return spec;
}
// `count` bytes counting up from `first`, as hexadecimal.
std::string HexRun(int count, int first) {
  std::string hex;
  for (int i = 0; i < count; ++i) hex += fmt::format("{:02x}", (first + i) % 256);
  return hex;
}
// An object is taken as a ready content spec and only gains its path; other values are wrapped
// under "file" first.
json File(const std::string& path, json content) {
  json entry = content.is_object() ? content : Gen("file", content);
  entry["path"] = path;
  return entry;
}
json Zipped(json content) {
  return Gen("data_dat", std::move(content));
}
// Two blocks: the first holds a single one-line message, which the tests read back as message 0,
// and the second is empty text.
json MessageBlocks(const std::string& first) {
  return Gen("message_blocks", Arr({Gen("messages", Arr({Lines({first})})), Gen("text", "")}));
}

// The sizes set the layout the tests compute with: 756 bytes are 21 places of 36, and 3312 bytes
// are 69 areas of 48. Area records start at 836 from the scenario base, so they end at 836 + 3312
// = 4148.
json Manifest() {
  json m = json::object();
  m["scenario"]["places"] = Gen("hex", HexRun(756, 1));
  m["scenario"]["areas"] = Gen("hex", HexRun(3312, 7));

  json jar = json::array();
  auto scenario = [&](int n, const std::string& file, json content) {
    jar.push_back(File(fmt::format("data/scenario/{}/{}", n, file), std::move(content)));
  };
  auto quest = [&](int n, const std::string& file, json content) {
    jar.push_back(File(fmt::format("data/quest/{}/{}", n, file), std::move(content)));
  };

  // Scenario 1: an image of the area's first bytes.
  scenario(1, "m.dat", Gen("hex", HexRun(900, 200)));
  scenario(1, "e.jar", Zipped(Gen("text", "scenario one scripts")));
  scenario(1, "s.dat", MessageBlocks("chapter one"));

  json map2 = json::object();
  map2["head"] = Gen("hex", HexRun(836, 100));
  map2["area_patches"]["3"] = Gen("hex", "a1a2a3a4a5a6a7a8a9aaabac");
  // Entries 5 and 71 are areas whose pick-up state must change; -3 and 120 are out of range and
  // must be skipped.
  map2["pickups"] = Arr({5, -3, 120, 71});
  map2["doors"] = Arr({json{{"area", 4}, {"door", 1}}, json{{"area", 6}, {"door", 0}}, 100, -1});
  map2["event_points"]["2"] = Arr({1, 2, 3});
  scenario(2, "m.dat", Gen("scenario_map", map2));
  scenario(2, "e.jar", Zipped(Gen("text", "chapter two scripts")));
  scenario(2, "s.dat", MessageBlocks("chapter two"));

  // Scenario 3: the size table alone decides words 43..47.
  scenario(3, "m.dat", Gen("scenario_map", json::object()));
  scenario(3, "e.jar", Zipped(Gen("text", "x")));
  scenario(3, "s.dat",
           Gen("concat", Arr({Gen("words", Arr({100, 200, 300, 400, 500})), Gen("zero", 1500)})));
  // Scenarios that cannot install, each after a first step that changes things.
  scenario(4, "m.dat", Gen("scenario_map", map2));  // no e.jar
  scenario(4, "s.dat", MessageBlocks("four"));
  scenario(5, "m.dat", Gen("scenario_map", map2));  // no s.dat
  scenario(5, "e.jar", Zipped(Gen("text", "five")));
  scenario(6, "m.dat", Gen("scenario_map", map2));  // s.dat shorter than its size table
  scenario(6, "e.jar", Zipped(Gen("text", "six")));
  // Three words cannot fill the five-word size table.
  scenario(6, "s.dat", Gen("words", Arr({0, 0, 0})));
  scenario(7, "m.dat", Gen("scenario_map", map2));  // e.jar longer than its 5120 bytes
  // One byte over the limit, so the test pins the exact bound.
  scenario(7, "e.jar", Gen("zero", 5121));
  scenario(7, "s.dat", MessageBlocks("seven"));
  scenario(8, "m.dat", Gen("scenario_map", map2));  // sizes past the blocks that follow them
  scenario(8, "e.jar", Zipped(Gen("text", "eight")));
  // The table announces 100 bytes in total but only 99 follow, one too few.
  scenario(8, "s.dat", Gen("concat", Arr({Gen("words", Arr({100, 0, 0, 0, 0})), Gen("zero", 99)})));
  scenario(9, "e.jar", Zipped(Gen("text", "no m.dat")));
  scenario(9, "s.dat", MessageBlocks("nine"));

  json request = json::object();
  // Of these four records, areas 100 and -1 must be ignored, while area 70 lies between: it has a
  // state entry but is past the 69 area records.
  request["areas"] = Arr({json{{"area", 2}, {"value", 5}, {"bytes", "01020304"}},
                          json{{"area", 100}, {"value", 9}}, json{{"area", -1}, {"value", 9}},
                          json{{"area", 70}, {"value", 6}, {"bytes", "ffffffff"}}});
  // The payload is eight bytes because it fills two separate four-byte fields of the place record.
  // Places 20 and -5 are outside the 20 places a request can address.
  request["places"] = Arr({json{{"place", 3}, {"value", 7}, {"payload", "0102030405060708"}},
                           json{{"place", 20}, {"value", 1}}, json{{"place", -5}, {"value", 1}}});
  quest(1, "m.dat", Gen("request_map", request));
  quest(1, "e.jar", Zipped(Gen("text", "request scripts")));
  quest(1, "s.jar", Zipped(Gen("messages", Arr({Lines({"request one"})}))));
  quest(2, "m.dat", Gen("request_map", request));  // no s.jar
  quest(2, "e.jar", Zipped(Gen("text", "two")));
  quest(3, "m.dat", Gen("request_map", request));  // e.jar longer than its 1024 bytes
  quest(3, "e.jar", Gen("zero", 1025));
  quest(3, "s.jar", Zipped(Gen("text", "three")));

  json list = json::array();
  for (int k = 1; k <= 63; ++k) {
    json entry = json::object();
    entry["title"] = fmt::format("Request {}", k);
    entry["pages"] = Arr({Lines({fmt::format("page 1 of {}", k)}), Lines({"page 2"}),
                          Lines({"page 3", "", "last"})});
    list.push_back(entry);
  }
  jar.push_back(File("data/quest/quest.dat", Gen("request_list", list)));
  m["jar"] = jar;
  return m;
}

// Everything an install may change, for comparing before and after.
struct Observed {
  std::vector<uint8_t> image;
  std::array<int32_t, kHeaderWordCount> header;
  WorldStateRecord world;
  int32_t scenarioStep, requestStep;
  InstallerRecord installer;
  std::array<int32_t, kScriptBankCount> scriptCounts;
  std::string file;

  // Copies everything by value, so later installs cannot alter the snapshot. The initialisers
  // follow the order of the fields and must be reordered with them.
  static Observed Take() {
    return {Store.Scratchpad,
            Store.ScratchpadHeader,
            World,
            Progress.ScenarioStep,
            Progress.RequestStep,
            Installer,
            ScriptBankCache.ScriptCounts,
            test::ReadFile(DataPath("Vyr.sp"))};
  }
  // Call it on the later snapshot with the earlier one as argument. The image and the file are
  // compared inside EXPECT_TRUE, so a mismatch prints the case name and not the whole contents.
  void ExpectSame(const Observed& o, const std::string& what) const {
    EXPECT_TRUE(image == o.image) << what;
    EXPECT_EQ(header, o.header) << what;
    EXPECT_EQ(world.PickUpStates, o.world.PickUpStates) << what;
    EXPECT_EQ(world.DoorStates, o.world.DoorStates) << what;
    EXPECT_EQ(world.EventPointStates, o.world.EventPointStates) << what;
    EXPECT_EQ(world.PersonSlotStates, o.world.PersonSlotStates) << what;
    EXPECT_EQ(scenarioStep, o.scenarioStep) << what;
    EXPECT_EQ(requestStep, o.requestStep) << what;
    EXPECT_EQ(installer.ScenarioKeep, o.installer.ScenarioKeep) << what;
    EXPECT_EQ(scriptCounts, o.scriptCounts) << what;
    EXPECT_TRUE(file == o.file) << what;
  }
};

class InstallersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty string means the load succeeded; the assertion stops the setup before the markers
    // are written over a state that was not loaded.
    ASSERT_EQ(test::LoadPackedContent(Manifest(), test::TempDir()), "");
    base = Store.ScratchpadHeader[kHeaderScenarioBase];
    // A game in progress, so that any change shows.
    for (auto& area : World.DoorStates) area.fill(2);
    for (auto& area : World.EventPointStates) area.fill(3);
    for (auto& place : World.PersonSlotStates) place.fill(4);
    Progress.ScenarioStep = 11;
    Progress.RequestStep = 12;
    ScriptBankCache.ScriptCounts.fill(5);
    Progress.ChapterCounter = 1;
  }
  // The hooks capture a test's local counter by reference, so one left installed would reach a
  // dead variable on the next test's write.
  void TearDown() override { SetSaveWriteHook(nullptr); }

  // Returns a copy of image bytes, so it can be kept across an install. The offset counts from the
  // scenario base, and the whole range must lie inside the image, as nothing checks it.
  std::vector<uint8_t> At(int64_t offset, int64_t length) const {
    const auto* p = Store.Scratchpad.data() + base + offset;
    return std::vector<uint8_t>(p, p + length);
  }
  // FetchMessage leaves its result in the global Messages, which the next fetch overwrites, so the
  // text is copied out. Only the first line is returned.
  std::string Message(int32_t number, uint32_t source) {
    FetchMessage(number, std::string(), source);
    const auto& line = Messages.MessageLines[0];
    return std::string(line.begin(), line.end());
  }

  int64_t base = 0;
};

// The same pattern as HexRun, as raw bytes: a slice starting i bytes into HexRun(n, f) equals
// Bytes(length, f + i).
std::vector<uint8_t> Bytes(int count, int first) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i) out.push_back(uint8_t((first + i) % 256));
  return out;
}

TEST_F(InstallersTest, ScenarioPatchesTheAreaAndKeepsThePlacePairs) {
  // Must be read before the install, which replaces the bytes around these pairs.
  const auto keptBefore = At(0, 756);
  const std::string fileBefore = test::ReadFile(DataPath("Vyr.sp"));
  InstallScenario(2);
  ASSERT_EQ(TaskStatus(), 0);

  // Bytes 0..835 come from the file, except the ScenarioKeep pairs of places 0..19.
  auto expected = Bytes(836, 100);
  for (int k = 0; k < 20; ++k) {
    // Each 36-byte place keeps four bytes at 12 and four at 28. For place 1 that is bytes 48..51
    // and 64..67 of the block.
    std::copy_n(keptBefore.begin() + 36 * k + 12, 4, expected.begin() + 36 * k + 12);
    std::copy_n(keptBefore.begin() + 36 * k + 28, 4, expected.begin() + 36 * k + 28);
  }
  EXPECT_EQ(At(0, 836), expected);
  // Area 3 starts at 836 + 144 = 980, so its twelve patched bytes are 1012..1023.
  EXPECT_EQ(At(836 + 48 * 3 + 32, 12), std::vector<uint8_t>({0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6,
                                                             0xa7, 0xa8, 0xa9, 0xaa, 0xab, 0xac}));
  // Area 4 has no patch in the map, and its twelve bytes become zero instead of keeping their old
  // values.
  EXPECT_EQ(At(836 + 48 * 4 + 32, 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(At(836 + 48 * 3, 32), Bytes(32, 7 + 48 * 3));  // the rest of the record stays

  // Pick-up 3 for areas 5 and 71; -3 and 120 name nothing.
  for (int a = 0; a < kAreaStateCount; ++a) {
    EXPECT_EQ(World.PickUpStates[a][3], (a == 5 || a == 71) ? 1 : 0) << a;
  }
  EXPECT_EQ(World.DoorStates[4], (std::array<int32_t, 2>{2, 0}));
  EXPECT_EQ(World.DoorStates[6], (std::array<int32_t, 2>{0, 2}));
  // Each named door goes from the marker 2 to 0. A stray code that wrote to another door would
  // raise the count above 2.
  int doorsChanged = 0;  // codes 100 and -1 (area 127) name nothing
  for (const auto& doors : World.DoorStates) doorsChanged += (doors[0] != 2) + (doors[1] != 2);
  EXPECT_EQ(doorsChanged, 2);
  // The map supplies three values, so the fourth slot keeps its marker 3; that slot belongs to
  // requests. Area 1 is not named in the map and gets zeros in the first three, while area 70,
  // past the area records, is left alone.
  EXPECT_EQ(World.EventPointStates[2], (std::array<int32_t, 4>{1, 2, 3, 3}));
  EXPECT_EQ(World.EventPointStates[1], (std::array<int32_t, 4>{0, 0, 0, 3}));
  EXPECT_EQ(World.EventPointStates[70], (std::array<int32_t, 4>{3, 3, 3, 3}));

  EXPECT_EQ(Progress.ScenarioStep, 0);
  EXPECT_EQ(ScriptBankCache.ScriptCounts[kScenarioScriptBank], 0);
  // The request bank keeps its marker, so a scenario install resets only its own bank's count.
  EXPECT_EQ(ScriptBankCache.ScriptCounts[kRequestScriptBank], 5);
  // Header words stand big-endian at the start of the image, four bytes each, so word 42 is at
  // byte 168.
  EXPECT_EQ(ReadWordBE(4 * 42), Store.ScratchpadHeader[42]);  // staged in the image
  EXPECT_EQ(Message(0, 0), "chapter two");
  EXPECT_EQ(Message(-100, 0), "chapter two scripts");
  // Nothing is written until the caller saves.
  EXPECT_TRUE(test::ReadFile(DataPath("Vyr.sp")) == fileBefore);

  // Installing it again gives the same image.
  const auto image = Store.Scratchpad;
  InstallScenario(2);
  EXPECT_EQ(TaskStatus(), 0);
  EXPECT_TRUE(Store.Scratchpad == image);
}

TEST_F(InstallersTest, ScenarioOneIsCopiedWhole) {
  InstallScenario(1);
  ASSERT_EQ(TaskStatus(), 0);
  EXPECT_EQ(At(0, 900), Bytes(900, 200));
  // The file covers 900 - 836 = 64 bytes of the area block, so the next byte there is 7 + 64 = 71.
  EXPECT_EQ(At(900, 4), Bytes(4, 7 + 900 - 836));  // past the file, the area records stay
  // Scenario 2 would set this door to 0; here the marker must survive.
  EXPECT_EQ(World.DoorStates[4][1], 2);
  EXPECT_EQ(Message(0, 0), "chapter one");
}

TEST_F(InstallersTest, SizeTableSetsWords43To47) {
  InstallScenario(3);
  ASSERT_EQ(TaskStatus(), 0);
  // The scenario's s.dat starts with 100, 200, 300, 400 and 500, which must arrive in this order.
  // They add up to the 1500 bytes behind the table.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Store.ScratchpadHeader[43 + k], 100 * (k + 1));
}

TEST_F(InstallersTest, FailedInstallsChangeNothing) {
  // Taken once for all cases, so anything a failed install leaves behind also shows in the cases
  // after it.
  const Observed before = Observed::Take();
  struct Case {
    const char* what;
    bool scenario;
    int32_t n;
  };
  const Case cases[] = {
      {"scenario e.jar missing", true, 4},
      {"scenario s.dat missing", true, 5},
      {"s.dat shorter than its table", true, 6},
      {"scenario e.jar too long", true, 7},
      {"s.dat sizes past its blocks", true, 8},
      {"scenario m.dat missing", true, 9},
      {"no such scenario", true, 99},
      {"request s.jar missing", false, 2},
      {"request e.jar too long", false, 3},
      {"request m.dat missing", false, 4},
  };
  for (const auto& c : cases) {
    // Reset for each case, so that the 1 expected below comes from this install and not from the
    // one before.
    TaskStatus() = 0;
    if (c.scenario) {
      InstallScenario(c.n);
    } else {
      InstallRequest(c.n);
    }
    EXPECT_EQ(TaskStatus(), 1) << c.what;
    Observed after = Observed::Take();
    // TaskStatus is itself a header word and the one value a failure may change, so it is set back
    // before the comparison.
    after.header[kHeaderTaskStatus] = before.header[kHeaderTaskStatus];
    after.ExpectSame(before, c.what);
  }
}

// Three rounds: the install works but the write is refused, the install fails, and both work. The
// first two must restore the state, and the second must not reach the save at all.
TEST_F(InstallersTest, InstallAndSaveWritesOnceOrRestores) {
  const Observed before = Observed::Take();
  int writes = 0;
  // Returning false makes the write fail. Only offset 0 is counted, so a file written in several
  // pieces still counts as one write.
  SetSaveWriteHook([&](uint64_t offset, uint64_t) {
    if (offset == 0) ++writes;
    return false;
  });
  // The caller's own changes before its save go back too.
  Player.CurrentPlace = 6;
  // The save step moves ChapterCounter from 1 to 2 and CurrentPlace from 6 to 0 before its write
  // fails. Both must return to their values from before the call, as must all that the install
  // changed.
  EXPECT_FALSE(InstallAndSave([] { InstallScenario(2); },
                              [] {
                                Progress.ChapterCounter += 1;
                                Player.CurrentPlace = 0;
                                return WriteScratchpadFile();
                              }));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Progress.ChapterCounter, 1);
  EXPECT_EQ(Player.CurrentPlace, 6);
  Observed after = Observed::Take();
  after.header[kHeaderTaskStatus] = before.header[kHeaderTaskStatus];
  after.ExpectSame(before, "failed write");

  writes = 0;
  SetSaveWriteHook([&](uint64_t offset, uint64_t) {
    if (offset == 0) ++writes;
    return true;
  });
  EXPECT_FALSE(InstallAndSave([] { InstallScenario(4); }, WriteScratchpadFile));
  // Scenario 4 has no e.jar, so the save callback is never run.
  EXPECT_EQ(writes, 0);

  ASSERT_TRUE(InstallAndSave([] { InstallScenario(2); }, WriteScratchpadFile));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(TaskStatus(), 0);
  const std::string file = test::ReadFile(DataPath("Vyr.sp"));
  // The file is a 64-byte header followed by the image, byte for byte.
  ASSERT_EQ(file.size(), 64 + Store.Scratchpad.size());
  EXPECT_TRUE(std::equal(Store.Scratchpad.begin(), Store.Scratchpad.end(),
                         reinterpret_cast<const uint8_t*>(file.data()) + 64));
}

TEST_F(InstallersTest, RequestAppliesUsedRecordsOnly) {
  // This window starts right after the last area record. If area 70 were treated as having one,
  // its bytes would land at 836 + 48 * 70 + 44 = 4240, inside the window.
  const auto blockAfterAreas = At(4148, 276);
  InstallRequest(1);
  ASSERT_EQ(TaskStatus(), 0);
  EXPECT_EQ(At(836 + 48 * 2 + 44, 4), std::vector<uint8_t>({1, 2, 3, 4}));
  EXPECT_EQ(World.EventPointStates[2][3], 5);
  // Area 70 has a state but no area record: its bytes go nowhere.
  EXPECT_EQ(World.EventPointStates[70][3], 6);
  EXPECT_EQ(At(4148, 276), blockAfterAreas);
  int changed = 0;
  for (int a = 0; a < kAreaStateCount; ++a) changed += World.EventPointStates[a][3] != 3;
  // Areas 2 and 70 only: the records for 100 and -1 change no state.
  EXPECT_EQ(changed, 2);

  EXPECT_EQ(World.PersonSlotStates[3][2], 7);
  for (int p = 0; p < kPlaceStateCount; ++p) {
    if (p != 3) {
      EXPECT_EQ(World.PersonSlotStates[p][2], 4) << p;
    }
  }
  // The payload's first half goes to byte 12 of the place record and the second to byte 28, the
  // same pairs a scenario install keeps.
  EXPECT_EQ(At(36 * 3 + 12, 4), std::vector<uint8_t>({1, 2, 3, 4}));
  EXPECT_EQ(At(36 * 3 + 28, 4), std::vector<uint8_t>({5, 6, 7, 8}));
  // The other places keep their pairs, also in a run that has not installed a scenario yet.
  EXPECT_EQ(At(36 * 4 + 12, 4), Bytes(4, 1 + 36 * 4 + 12));
  EXPECT_EQ(At(36 * 4 + 28, 4), Bytes(4, 1 + 36 * 4 + 28));

  EXPECT_EQ(Progress.RequestStep, 0);
  EXPECT_EQ(ScriptBankCache.ScriptCounts[kRequestScriptBank], 0);
  EXPECT_EQ(Message(0, 1), "request one");
  EXPECT_EQ(Message(-300, 0), "request scripts");

  // n <= 0 does nothing, TaskStatus included.
  TaskStatus() = 7;
  const auto image = Store.Scratchpad;
  InstallRequest(0);
  InstallRequest(-4);
  EXPECT_EQ(TaskStatus(), 7);
  EXPECT_TRUE(Store.Scratchpad == image);
}

// Clearing covers only what requests own: the two byte pairs of 20 places, person slot 2, event
// slot 3 and the last four bytes of each area record. The neighbouring scenario values must stay.
TEST_F(InstallersTest, ClearRequestStateResetsTheRequestBytes) {
  InstallRequest(1);
  ClearRequestState();
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(At(36 * k + 12, 4), std::vector<uint8_t>(4, 0x00)) << k;
    // The second group is reset to 0x1F, not to zero like the first.
    EXPECT_EQ(At(36 * k + 28, 4), std::vector<uint8_t>(4, 0x1F)) << k;
    EXPECT_EQ(World.PersonSlotStates[k][2], 0) << k;
  }
  EXPECT_EQ(At(36 * 20 + 12, 4), Bytes(4, 1 + 36 * 20 + 12));  // place 20 has no pair
  EXPECT_EQ(World.PersonSlotStates[20][2], 4);
  for (int a = 0; a < kAreaCount; ++a) {
    EXPECT_EQ(World.EventPointStates[a][3], 0) << a;
    EXPECT_EQ(At(836 + 48 * a + 44, 4), std::vector<uint8_t>(4, 0)) << a;
    EXPECT_EQ(World.EventPointStates[a][2], 3) << a;
  }
  EXPECT_EQ(Progress.RequestStep, 0);
}

// The id array has a fixed size; only the first RequestBoardCount entries are on the board.
std::vector<int32_t> Board() {
  return std::vector<int32_t>(Progress.RequestBoardIds.begin(),
                              Progress.RequestBoardIds.begin() + Progress.RequestBoardCount);
}

TEST_F(InstallersTest, BoardOffersRequestsByLevelAndPrerequisite) {
  BuildRequestBoard();
  EXPECT_EQ(TaskStatus(), 0);
  EXPECT_EQ(Board(), std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7}));
  // The slot after the last offered id is zero.
  EXPECT_EQ(Progress.RequestBoardIds[7], 0);
  // The entries reach the image and message source 6.
  EXPECT_EQ(Message(0, 6), "page 1 of 1");
  // The numbers fit three pages for each board place: 4 = 3 * 1 + 1 is the second page of the
  // second entry, 20 = 3 * 6 + 2 the last page of the seventh. 21 is one past the board and empty.
  EXPECT_EQ(Message(4, 6), "page 2");
  EXPECT_EQ(Message(20, 6), "page 3");
  EXPECT_EQ(Message(21, 6), "");
  const std::string file = test::ReadFile(DataPath("Vyr.sp"));
  // Entries are 300 bytes apart, so this is the second title. The ten characters include the
  // terminating zero, which shows that the title ends there.
  EXPECT_EQ(file.substr(size_t(64 + base + 34120 + 300), 10), "Request 2\0"s);

  Progress.ChapterCounter = 3;
  for (int k = 1; k <= 18; ++k) SetRequestCleared(k);
  BuildRequestBoard();
  EXPECT_EQ(Board(), std::vector<int32_t>({19, 20, 21}));
  Progress.ClearedRequests = {};
  for (int k = 1; k <= 18; ++k) {
    if (k != 7 && k != 14) SetRequestCleared(k);
  }
  BuildRequestBoard();
  // With 7 and 14 open again, 20 and 21 drop off the board although the level is the same, so they
  // depend on those two; 19 does not.
  EXPECT_EQ(Board(), std::vector<int32_t>({7, 14, 19}));
  // Header word 58 raises the level by one.
  Store.ScratchpadHeader[58] = 1;
  BuildRequestBoard();
  // The higher level adds 22 to 25 and 27. 20, 21 and 26 stay off, so level alone is not enough.
  EXPECT_EQ(Board(), std::vector<int32_t>({7, 14, 19, 22, 23, 24, 25, 27}));
}

TEST_F(InstallersTest, CompletingTheLastRequestMarksAllCleared) {
  Progress.ChapterCounter = 9;
  for (int k = 1; k <= 62; ++k) SetRequestCleared(k);
  Progress.RequestCompleted = 1;
  Progress.CurrentRequest = 63;
  // Gives the state something to clear: the install sets event slot 3 of area 2 to 5, which the
  // board build must bring back to 0.
  InstallRequest(1);
  BuildRequestBoard();
  // 32 + 31 = 63 bits are set, one for each request; the lowest bit of the second word stays
  // unused.
  EXPECT_EQ(Progress.ClearedRequests, (std::array<uint32_t, 2>{0xFFFFFFFFu, 0xFFFFFFFEu}));
  EXPECT_EQ(Store.ScratchpadHeader[63], 1);
  EXPECT_EQ(Progress.RequestCompleted, 0);
  EXPECT_EQ(Progress.CurrentRequest, 0);
  EXPECT_EQ(World.EventPointStates[2][3], 0);  // the request's state is cleared
  EXPECT_EQ(Progress.RequestBoardCount, 0);
  // The file holds the cleared bits, the header word and the cleared state.
  const std::string file = test::ReadFile(DataPath("Vyr.sp"));
  auto word = [&](size_t offset) {
    // Skips the 64-byte file header, so offsets count from the start of the image.
    return ReadBE32(reinterpret_cast<const uint8_t*>(file.data()) + 64 + offset);
  };
  EXPECT_EQ(word(4 * 63), 1u);
  // The two words of cleared bits are 423 and 424 of the block that starts at image byte 300, so
  // the first is at 300 + 1692 = 1992.
  EXPECT_EQ(word(300 + 4 * 423), 0xFFFFFFFFu);
  EXPECT_EQ(word(300 + 4 * 424), 0xFFFFFFFEu);
}

}  // namespace
}  // namespace vyr
