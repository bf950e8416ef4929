// Scenario and request installs, the request board, and the request state they share.
#include "resources/installers.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "resources/resource_index.h"
#include "resources/save_record.h"
#include "runtime/log.h"
#include "runtime/byte_order.h"
#include "resources/scratchpad.h"

namespace vyr {

// Copies numbered data files into the scratchpad's scenario area and mirrors parts of them into
// the world state. InstallScenario and InstallRequest hand their step functions to RunInstall,
// which takes a snapshot first and restores it if a step throws. Place records carry byte pairs
// that requests set and scenarios must not lose, so LoadScenarioKeep runs before a change to them
// and StoreScenarioKeep after it. Header words are changed in memory, and StageHeader must then
// copy them into the image before a save. BuildRequestBoard settles a completed request first,
// because the cleared bits decide which rows it offers next.
InstallerRecord Installer;

void ResetInstallerState() {
  Installer = InstallerRecord{};
}

// Rows run in id order with levels that never fall, and a prerequisite has a lower id than its
// row. BuildRequestBoard scans from the top, so this order is also the priority on the board.
// Chains cross levels: 7 opens 20, which opens 34, then 47, then 61.
const std::array<RequestRow, kRequestCount> RequestTable = {{
    {1, 0, 1},   {1, 0, 2},  {1, 0, 3},   {1, 0, 4},   {1, 0, 5},   {1, 0, 6},   {1, 0, 7},
    {2, 0, 8},   {2, 0, 9},  {2, 0, 10},  {2, 0, 11},  {2, 0, 12},  {2, 0, 13},  {2, 0, 14},
    {3, 0, 15},  {3, 0, 16}, {3, 0, 17},  {3, 0, 18},  {3, 12, 19}, {3, 7, 20},  {3, 14, 21},
    {4, 0, 22},  {4, 0, 23}, {4, 0, 24},  {4, 0, 25},  {4, 19, 26}, {4, 13, 27}, {4, 21, 28},
    {5, 0, 29},  {5, 0, 30}, {5, 0, 31},  {5, 18, 32}, {5, 26, 33}, {5, 20, 34}, {5, 28, 35},
    {6, 0, 36},  {6, 0, 37}, {6, 0, 38},  {6, 0, 39},  {6, 17, 40}, {6, 31, 41}, {6, 35, 42},
    {7, 27, 43}, {7, 0, 44}, {7, 0, 45},  {7, 32, 46}, {7, 34, 47}, {7, 0, 48},  {7, 42, 49},
    {8, 9, 50},  {8, 0, 51}, {8, 0, 52},  {8, 38, 53}, {8, 0, 54},  {8, 33, 55}, {8, 49, 56},
    {9, 0, 57},  {9, 0, 58}, {9, 46, 59}, {9, 43, 60}, {9, 47, 61}, {9, 56, 62}, {9, 62, 63},
}};

namespace {

// Records of the scenario area's regions.
constexpr int64_t kPlaceRecordSize = 36;
constexpr int64_t kAreaRecordSize = 48;
constexpr int64_t kBoardEntrySize = 300;

// Scenario m.dat (other than scenario 1).
constexpr size_t kScenarioFileLimit = 20480;
constexpr size_t kScenarioHead = 836;
// The blocks of m.dat lie back to back: 69 area patches of 12 bytes fill 836..1663, four indices
// and four door codes follow, then four bytes per area from 1672.
constexpr size_t kAreaPatches = 836;
constexpr size_t kAreaPatchSize = 12;
constexpr size_t kAreaPatchAt = 32;  // bytes 32..43 of an area record
constexpr size_t kPickUpIndices = 1664;
constexpr size_t kDoorCodes = 1668;
constexpr size_t kEventPoints = 1672;
constexpr size_t kSizeTableBytes = 20;  // s.dat: five big-endian sizes

// Request m.dat.
constexpr size_t kRequestFileLimit = 3072;
// Eight records of 8 bytes fill bytes 0..63, so the four 12-byte place records start at 64 and end
// at 111.
constexpr size_t kRequestAreaRecords = 8;
constexpr size_t kRequestPlaceRecords = 4;
constexpr size_t kRequestPlaceAt = 64;
constexpr size_t kRequestAreaBytesAt = 44;  // bytes 44..47 of an area record

constexpr int32_t kUnusedIndex = 99;  // indices above this (or negative) mark unused records
constexpr size_t kQuestRecordSize = 360;
constexpr size_t kQuestEntryAt = 60;

// A failed step of an install; the installer restores and reports it.
struct InstallFailure {
  std::string what;
};

// [B + offset, B + offset + length) of the image, or null when it does not lie inside.
uint8_t* ScenarioBytes(int64_t offset, int64_t length) {
  // The base is read from the header on each call, so offsets stay relative to wherever the area
  // currently lies.
  const int64_t base = Store.ScratchpadHeader[kHeaderScenarioBase];
  const int64_t size = int64_t(Store.Scratchpad.size());
  const int64_t from = base + offset;
  // Comparing the length with what is left after the start avoids adding two large values. A zero
  // length exactly at the end of the image is accepted.
  if (base < 0 || offset < 0 || length < 0 || from > size || length > size - from) return nullptr;
  return Store.Scratchpad.data() + from;
}

uint8_t* RequireScenarioBytes(int64_t offset, int64_t length) {
  uint8_t* p = ScenarioBytes(offset, length);
  if (!p) {
    throw InstallFailure{fmt::format(
        "the scenario area at {} has no room for {} bytes at offset {} in a {}-byte scratchpad",
        Store.ScratchpadHeader[kHeaderScenarioBase], length, offset, Store.Scratchpad.size())};
  }
  return p;
}

// Up to `limit` bytes of a resource, or a failure naming the missing key.
std::span<const uint8_t> Fetch(const std::string& key, size_t limit) {
  const auto* bytes = FindResource(key);
  if (!bytes) throw InstallFailure{fmt::format("{} is missing", key)};
  // The span views the resource's own bytes without a copy, and a longer file is cut at the limit
  // without a failure. Size checks after a Fetch therefore see the cut size.
  return {bytes->data(), std::min(bytes->size(), limit)};
}

// What FlushHeader stores, without writing: the caller's save writes it with the rest.
void StageHeader() {
  for (int32_t w = 0; w < kHeaderWords; ++w) WriteWordBE(4 * w, Store.ScratchpadHeader[w]);
  for (int32_t w = 0; w < kAuxTableWords; ++w) {
    WriteWordBE(kAuxTableOffset + 4 * w, Store.AuxTable[w]);
  }
}

bool IsUsedIndex(int32_t index) {
  // Index 99 itself still counts as used, and so does 0. Tables may be shorter than 100 entries,
  // so callers also compare the index with the size of the table they write.
  return index >= 0 && index <= kUnusedIndex;
}

void InstallScenarioSteps(int32_t n) {
  const auto file = Fetch(fmt::format("data/scenario/{}/m.dat", n), kScenarioFileLimit);
  // Zero padding up to the limit lets the fixed offsets below be read even when the file is
  // shorter.
  std::vector<uint8_t> buffer(kScenarioFileLimit, 0);
  std::copy(file.begin(), file.end(), buffer.begin());

  if (n == 1) {
    // Scenario 1 is an image of the area's first bytes, taken as it is.
    uint8_t* area = RequireScenarioBytes(0, int64_t(file.size()));
    std::copy(file.begin(), file.end(), area);
  } else {
    // One check of the whole fixed part up front lets the ScenarioBytes calls below go without
    // null checks.
    RequireScenarioBytes(0, kScenarioFixedSize);
    // The head copied next covers all 20 place records, including their kept pairs. Place 19
    // starts at 684, so its pairs at 696..699 and 712..715 fall inside the 836 bytes. Loading them
    // now lets StoreScenarioKeep put them back over the new head.
    LoadScenarioKeep();
    std::copy_n(buffer.begin(), kScenarioHead, ScenarioBytes(0, kScenarioHead));
    for (int32_t r = 0; r < kAreaCount; ++r) {
      uint8_t* record =
          ScenarioBytes(kAreaRecordsRegion.Offset + kAreaRecordSize * r, kAreaRecordSize);
      // Only bytes 32..43 of each area record change. Bytes 44..47 belong to the request, so an
      // active request keeps them.
      std::copy_n(buffer.begin() + ptrdiff_t(kAreaPatches + kAreaPatchSize * r), kAreaPatchSize,
                  record + kAreaPatchAt);
    }
    // Area indices and door codes, interleaved: index 0, code 0, index 1, code 1, ...
    for (size_t k = 0; k < 4; ++k) {
      // In the file the four indices come first and the four codes after them; only this loop
      // alternates. The signed read turns bytes from 0x80 up into negative, unused indices.
      const int32_t area = int8_t(buffer[kPickUpIndices + k]);
      if (IsUsedIndex(area) && area < kAreaStateCount) World.PickUpStates[area][3] = 1;
      const int32_t code = int8_t(buffer[kDoorCodes + k]);
      // The low seven bits name the area and the top bit picks the column. Byte 0x85 gives area 5,
      // column 1; 0x05 gives area 5, column 0; 0xFF gives 127 and is skipped.
      const int32_t doorArea = code & 0x7F;
      if (doorArea <= kUnusedIndex && doorArea < kAreaStateCount) {
        World.DoorStates[doorArea][(code & 0x80) ? 1 : 0] = 0;
      }
    }
    if (n == 7) World.PickUpStates[9][3] = 1;
    for (int32_t r = 0; r < kAreaCount; ++r) {
      const uint8_t* points = buffer.data() + kEventPoints + 4 * size_t(r);
      // Bytes 1..3 land in columns 2..0, in reverse, and byte 0 is not used. Column 3 is left
      // alone because request installs own it.
      World.EventPointStates[r][2] = int8_t(points[1]);
      World.EventPointStates[r][1] = int8_t(points[2]);
      World.EventPointStates[r][0] = int8_t(points[3]);
    }
    StoreScenarioKeep();
  }

  const auto scripts = Fetch(fmt::format("data/scenario/{}/e.jar", n), kScenarioFileLimit);
  if (int64_t(scripts.size()) > kScenarioScriptsRegion.Room) {
    throw InstallFailure{fmt::format("data/scenario/{}/e.jar has {} bytes; its region holds {}", n,
                                     scripts.size(), kScenarioScriptsRegion.Room)};
  }
  // The region keeps older bytes past a shorter new file, so readers rely on this word for the
  // length to unzip.
  Store.ScratchpadHeader[kHeaderScenarioScriptsSize] = int32_t(scripts.size());
  std::copy(scripts.begin(), scripts.end(),
            RequireScenarioBytes(kScenarioScriptsRegion.Offset, int64_t(scripts.size())));

  const auto messages = Fetch(fmt::format("data/scenario/{}/s.dat", n), kScenarioFileLimit);
  if (messages.size() < kSizeTableBytes) {
    throw InstallFailure{fmt::format(
        "data/scenario/{}/s.dat has {} bytes, less than its size table", n, messages.size())};
  }
  // The five blocks must lie inside the copied bytes, or the message fetch and the next start
  // would read past them.
  const int64_t blocksLength = int64_t(messages.size() - kSizeTableBytes);
  // The sum is 64-bit so that five 32-bit sizes cannot overflow it. With 1000 bytes available,
  // sizes 400, 300 and 400 fail at the third block, where the total reaches 1100. A size of
  // 0x80000000 or more reads as negative and is refused too.
  int64_t total = 0;
  std::array<int32_t, kScenarioMessageBlocks> sizes{};
  for (size_t k = 0; k < sizes.size(); ++k) {
    sizes[k] = int32_t(ReadBE32(messages.data() + 4 * k));
    total += sizes[k];
    if (sizes[k] < 0 || total > blocksLength) {
      throw InstallFailure{fmt::format(
          "data/scenario/{}/s.dat: block {} (size {}) runs past the {} bytes that follow the "
          "size table",
          n, k, sizes[k], blocksLength)};
    }
  }
  static_assert(kScenarioFileLimit - kSizeTableBytes <= size_t(kScenarioMessagesRegion.Room));
  // Message lookup finds a block by adding up the sizes before it. Message 250 is record 50 of
  // block 2, which starts after sizes 0 and 1.
  for (size_t k = 0; k < sizes.size(); ++k)
    Store.ScratchpadHeader[kHeaderScenarioMessagesSizes + k] = sizes[k];
  // The size table itself is not copied, so block 0 starts at the region's first byte.
  std::copy(messages.begin() + kSizeTableBytes, messages.end(),
            RequireScenarioBytes(kScenarioMessagesRegion.Offset, blocksLength));

  Progress.ScenarioStep = 0;
  ScriptBankCache.ScriptCounts[kScenarioScriptBank] = 0;
  // This comes after the last header change; staged earlier, the image would keep the old sizes.
  StageHeader();
}

void InstallRequestSteps(int32_t n) {
  // This also covers the unchecked ScenarioBytes call in the area loop and guarantees that the
  // pairs can be loaded and stored in full.
  RequireScenarioBytes(0, kScenarioFixedSize);
  const auto file = Fetch(fmt::format("data/quest/{}/m.dat", n), kRequestFileLimit);
  std::vector<uint8_t> buffer(kRequestFileLimit, 0);
  std::copy(file.begin(), file.end(), buffer.begin());

  // Start from the pairs in the place records, so places the request leaves alone keep theirs
  // even when no scenario was installed in this run.
  LoadScenarioKeep();
  for (size_t k = 0; k < kRequestAreaRecords; ++k) {
    const uint8_t* record = buffer.data() + 8 * k;
    const int32_t value = int8_t(record[2]);
    const int32_t area = int8_t(record[3]);
    // An unused record is skipped, not treated as the end of the list, so later ones still apply.
    // If two records name the same area, the later one wins.
    if (!IsUsedIndex(area) || area >= kAreaStateCount) continue;
    // Only areas 0..68 have a record in the scenario area; past them lie other blocks.
    if (area < kAreaCount) {
      std::copy_n(record + 4, 4,
                  ScenarioBytes(
                      kAreaRecordsRegion.Offset + kAreaRecordSize * area + kRequestAreaBytesAt, 4));
    }
    World.EventPointStates[area][3] = value;
  }
  for (size_t k = 0; k < kRequestPlaceRecords; ++k) {
    const uint8_t* record = buffer.data() + kRequestPlaceAt + 12 * k;
    const int32_t value = int8_t(record[2]);
    const int32_t place = int8_t(record[3]);
    if (!IsUsedIndex(place) || place >= kScenarioKeepPlaces) continue;
    World.PersonSlotStates[place][2] = value;
    // The eight bytes go to the kept pairs, not to the image. StoreScenarioKeep below splits them
    // into bytes 12..15 and 28..31 of the place record.
    std::copy_n(record + 4, 8, Installer.ScenarioKeep[place].begin());
  }
  StoreScenarioKeep();

  const auto scripts = Fetch(fmt::format("data/quest/{}/e.jar", n), kRequestFileLimit);
  if (int64_t(scripts.size()) > kRequestScriptsRegion.Room) {
    throw InstallFailure{fmt::format("data/quest/{}/e.jar has {} bytes; its region holds {}", n,
                                     scripts.size(), kRequestScriptsRegion.Room)};
  }
  Store.ScratchpadHeader[kHeaderRequestScriptsSize] = int32_t(scripts.size());
  std::copy(scripts.begin(), scripts.end(),
            RequireScenarioBytes(kRequestScriptsRegion.Offset, int64_t(scripts.size())));

  const auto messages = Fetch(fmt::format("data/quest/{}/s.jar", n), kRequestFileLimit);
  static_assert(kRequestFileLimit <= size_t(kRequestMessagesRegion.Room));
  Store.ScratchpadHeader[kHeaderRequestMessagesSize] = int32_t(messages.size());
  std::copy(messages.begin(), messages.end(),
            RequireScenarioBytes(kRequestMessagesRegion.Offset, int64_t(messages.size())));

  Progress.RequestStep = 0;
  ScriptBankCache.ScriptCounts[kRequestScriptBank] = 0;
  StageHeader();
}

// Runs the steps of an install; on any failure puts everything back.
template <class Steps>
void RunInstall(const char* what, int32_t n, Steps steps) {
  // Set before the snapshot, so a success needs no further write and returns from inside the try
  // block.
  TaskStatus() = 0;
  std::optional<InstallSnapshot> before;
  try {
    before.emplace();
    steps(n);
    return;
  } catch (const InstallFailure& failure) {
    LogWarn("Could not install {} {}: {}; nothing was changed", what, n, failure.what);
  } catch (const std::exception& e) {
    LogWarn("Could not install {} {}: {}; nothing was changed", what, n, e.what());
  }
  // The snapshot is absent when its own allocation threw. No step has run by then, so there is
  // nothing to put back.
  if (before) before->Restore();
  TaskStatus() = 1;
}

}  // namespace

// A rollback is only as complete as this list. State that an install step or the following save
// newly changes must be added here and in Restore.
InstallSnapshot::InstallSnapshot()
    : header_(Store.ScratchpadHeader),
      aux_(Store.AuxTable),
      player_(Player),
      world_(World),
      progress_(Progress),
      scene_(Scene),
      installer_(Installer),
      scriptCounts_(ScriptBankCache.ScriptCounts) {
  const size_t size = Store.Scratchpad.size();
  const auto clipped = [size](int64_t from, int64_t length) {
    // Both ends are clamped, so a range partly outside shrinks and one wholly outside becomes
    // empty. In a 100-byte image, 20 bytes from 90 become 10.
    const int64_t end = std::clamp<int64_t>(from + length, 0, int64_t(size));
    from = std::clamp<int64_t>(from, 0, int64_t(size));
    return ImageRange{size_t(from), size_t(end - from)};
  };
  // The header words and the save record lie back to back at the start; StageHeader and the
  // save write them. Every scenario and request write lies in the area's fixed part, wherever
  // the base puts it (bytes outside the image are refused before anything is written).
  ranges_ = {clipped(0, kSaveRecordOffset + 4 * int64_t(kSaveRecordWords)),
             clipped(Store.ScratchpadHeader[kHeaderScenarioBase], kScenarioFixedSize),
             clipped(kAuxTableOffset, 4 * int64_t(kAuxTableWords))};
  size_t total = 0;
  for (const ImageRange& r : ranges_) total += r.Length;
  image_.resize(total);
  uint8_t* to = image_.data();
  for (const ImageRange& r : ranges_) {
    std::memcpy(to, Store.Scratchpad.data() + r.Offset, r.Length);
    to += r.Length;
  }
}

void InstallSnapshot::Restore() const {
  // The image keeps its size, so the copies land in its storage and cannot fail. Ranges may
  // overlap; each holds the bytes as they were, so the order does not matter.
  const uint8_t* from = image_.data();
  for (const ImageRange& r : ranges_) {
    std::memcpy(Store.Scratchpad.data() + r.Offset, from, r.Length);
    from += r.Length;
  }
  Store.ScratchpadHeader = header_;
  Store.AuxTable = aux_;
  Player = player_;
  World = world_;
  Progress = progress_;
  Scene = scene_;
  Installer = installer_;
  ScriptBankCache.ScriptCounts = scriptCounts_;
}

void InstallScenario(int32_t n) {
  RunInstall("scenario", n, InstallScenarioSteps);
}

void InstallRequest(int32_t n) {
  if (n <= 0) return;
  RunInstall("request", n, InstallRequestSteps);
}

bool InstallAndSave(const std::function<void()>& install, const std::function<bool()>& save) {
  // The installers drop their own snapshots once they succeed, so this outer one is needed to undo
  // them when the save fails.
  std::optional<InstallSnapshot> before;
  try {
    before.emplace();
  } catch (const std::exception& e) {
    LogWarn("Could not install: {}", e.what());
    TaskStatus() = 1;
    return false;
  }
  // InstallRequest leaves the status alone for n <= 0, so a 1 from an earlier task would otherwise
  // look like a failed install.
  TaskStatus() = 0;
  install();
  // The save runs only after a clean install; a failure of either falls through to the restore.
  if (TaskStatus() == 0 && save()) return true;
  before->Restore();
  TaskStatus() = 1;
  return false;
}

bool IsRequestCleared(int32_t k) {
  if (k < 1 || k > 64) return false;
  // Bits run from the top of each word: request 1 is bit 31 of word 0, 33 is bit 31 of word 1, and
  // 63 is bit 1 of word 1.
  return (Progress.ClearedRequests[size_t(k - 1) / 32] >> (31 - (k - 1) % 32)) & 1;
}

void SetRequestCleared(int32_t k) {
  if (k < 1 || k > 64) return;
  Progress.ClearedRequests[size_t(k - 1) / 32] |= 1u << (31 - (k - 1) % 32);
}

void LoadScenarioKeep() {
  for (int32_t k = 0; k < kScenarioKeepPlaces; ++k) {
    const uint8_t* record = ScenarioBytes(kPlaceRecordSize * k, kPlaceRecordSize);
    // Places lie in ascending order, so once one does not fit, none after it does. Pairs already
    // loaded stay.
    if (!record) return;
    std::copy_n(record + 12, 4, Installer.ScenarioKeep[k].begin());
    std::copy_n(record + 28, 4, Installer.ScenarioKeep[k].begin() + 4);
  }
}

void StoreScenarioKeep() {
  for (int32_t k = 0; k < kScenarioKeepPlaces; ++k) {
    uint8_t* record = ScenarioBytes(kPlaceRecordSize * k, kPlaceRecordSize);
    if (!record) return;
    std::copy_n(Installer.ScenarioKeep[k].begin(), 4, record + 12);
    std::copy_n(Installer.ScenarioKeep[k].begin() + 4, 4, record + 28);
  }
}

void ClearRequestState() {
  for (int32_t r = 0; r < kAreaCount; ++r) {
    World.EventPointStates[r][3] = 0;
    // The world state is reset even when the area does not fit in the image; only the image write
    // is skipped.
    if (uint8_t* record =
            ScenarioBytes(kAreaRecordsRegion.Offset + kAreaRecordSize * r, kAreaRecordSize)) {
      std::fill_n(record + kRequestAreaBytesAt, 4, 0);
    }
  }
  for (int32_t p = 0; p < kScenarioKeepPlaces; ++p) World.PersonSlotStates[p][2] = 0;
  // All pairs are overwritten, so no LoadScenarioKeep is needed before the store at the end.
  for (auto& pair : Installer.ScenarioKeep) {
    std::fill_n(pair.begin(), 4, 0x00);
    std::fill_n(pair.begin() + 4, 4, 0x1F);
  }
  Progress.RequestStep = 0;
  ScriptBankCache.ScriptCounts[kRequestScriptBank] = 0;
  StoreScenarioKeep();
}

void BuildRequestBoard() {
  if (Progress.RequestCompleted != 0) {
    const int32_t k = Progress.CurrentRequest;
    if (k >= 1 && k <= kRequestCount) {
      SetRequestCleared(k);
    } else {
      LogWarn("The completed request id {} names no request; nothing is marked cleared", k);
    }
    // Ids 33..63 fill bits 31..1 of the second word. Bit 0 would be request 64, which the table
    // lacks, so the mask ignores it.
    if (Progress.ClearedRequests[0] == 0xFFFFFFFFu &&
        (Progress.ClearedRequests[1] & 0xFFFFFFFEu) == 0xFFFFFFFEu) {
      Store.ScratchpadHeader[kHeaderAllRequestsCleared] = 1;
    }
    // Reset before the save, so a reloaded game does not settle the same request again.
    Progress.RequestCompleted = 0;
    Progress.CurrentRequest = 0;
    ClearRequestState();
    // One write holds the cleared bit, the header word and the cleared request state.
    StageHeader();
    SaveGame(false);
  }

  TaskStatus() = 0;
  // A nonzero ending marker raises the level by one: with the counter at 3, rows up to level 4
  // qualify instead of 3.
  const int32_t level =
      Progress.ChapterCounter + (Store.ScratchpadHeader[kHeaderEndingMarker] != 0 ? 1 : 0);
  std::array<int32_t, kRequestBoardSize> ids{};
  int32_t count = 0;
  for (const auto& row : RequestTable) {
    // A full board ends the scan, so later rows wait until earlier ones are cleared.
    if (count == kRequestBoardSize) break;
    if (IsRequestCleared(row.id) || row.level > level) continue;
    if (row.prerequisite != 0 && !IsRequestCleared(row.prerequisite)) continue;
    ids[size_t(count++)] = row.id;
  }

  // The whole board is written each time, so zeros replace the entries of an earlier, fuller one.
  std::vector<uint8_t> board(size_t(kBoardEntrySize) * kRequestBoardSize, 0);
  const auto* quests = FindResource("data/quest/quest.dat");
  if (!quests) LogWarnOnce("quest.dat", "data/quest/quest.dat is missing; the board is empty");
  for (int32_t i = 0; i < count && quests; ++i) {
    // Each record's first 60 bytes are skipped and the other 300 form the entry. Id 3 starts at 2
    // * 360 + 60 = 780 and runs to 1079.
    const size_t start = size_t(ids[size_t(i)] - 1) * kQuestRecordSize + kQuestEntryAt;
    // A record past the end of the file leaves its entry zero, but its id stays on the board and
    // in the count.
    if (start >= quests->size()) continue;
    const size_t n = std::min<size_t>(kBoardEntrySize, quests->size() - start);
    std::copy_n(quests->begin() + ptrdiff_t(start), n,
                board.begin() + ptrdiff_t(i * kBoardEntrySize));
  }
  Progress.RequestBoardIds = ids;
  Progress.RequestBoardCount = count;
  if (uint8_t* area = ScenarioBytes(kRequestBoardRegion.Offset, int64_t(board.size()))) {
    std::copy(board.begin(), board.end(), area);
  } else {
    LogWarnOnce("request board", "The request board lies outside the scratchpad; not written");
  }
  WriteScratchpadFile();
}

}  // namespace vyr
