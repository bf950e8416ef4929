// Fuzzes the boot's table decoders over arbitrary data segments: programs, chip entries and
// records, actions, attack patterns, set-ups, spawns, viruses, mail, items, and the sprite
// sheets with their palettes. Every field the battle will index by must stay inside the bits
// it is cut from, and every name must be text of bounded length.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "boot/boot_sheets.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"
#include "runtime/sjis.h"

using vyr::fuzz::Reader;

namespace {

bool In(int32_t v, int32_t lo, int32_t hi) {
  return v >= lo && v <= hi;
}

// Names are cut at their field width; each byte becomes at most one three-byte character.
void CheckName(const std::string& name, int32_t width) {
  FUZZ_CHECK(name.size() <= size_t(width) * 3);
  FUZZ_CHECK(name.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  Reader in{data, size};
  ResetGameTables();
  ResetGameState();
  std::vector<std::vector<uint8_t>> s(kSegmentCount);
  for (int32_t k : {20, 21, 24, 25, 23, 22, 26, 27, 28, 8, 9, 36, 18, 19, 30}) s[k] = in.Piece();
  const auto se01 = in.Piece();

  DecodeProgramAdvances(s[20]);
  DecodeChipEntries(s[21]);
  DecodeActions(s[24]);
  DecodeAttackPatterns(s[25]);
  DecodeChipData(s[23], s[22]);
  DecodeBattleSetUps(s[26]);
  DecodeSpawnTriples(s[27]);
  DecodeSpawnWords(se01);
  DecodeVirusInit(s[28]);
  DecodeMailList(s[8], s[9]);
  DecodeVirusRecords(s[36]);
  DecodeItemNames(s[18], s[19]);
  DecodeVirusStats(s[30]);

  for (const auto& r : GameTables.ProgramAdvanceTable) {
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(In(r[i], 0, 255));
    for (int i = 4; i < 8; ++i) FUZZ_CHECK(In(r[i], 0, 31));
    FUZZ_CHECK(In(r[8], -2048, 2047));
  }
  for (int32_t e : Chips.ChipEntryTable) FUZZ_CHECK(In(e, 0, 0xFFFF));
  for (int32_t k = 0; k < kActionCount; ++k) {
    const auto& r = GameTables.ActionTable[size_t(k)];
    FUZZ_CHECK(r[0] == k && In(r[4], 0, 63) && In(r[5], 0, 3) && In(r[6], 0, 3));
    for (int i : {1, 2, 3, 10, 11}) FUZZ_CHECK(In(r[i], 0, 255));
    for (int i : {7, 8, 9}) FUZZ_CHECK(In(r[i], 0, 1));
  }
  for (int32_t k = 0; k < kChipDataCount; ++k) {
    const ChipDataRecord& c = BootTables.ChipData[size_t(k)];
    FUZZ_CHECK(c.Number == k && In(c.Class, 0, 255) && In(c.Attack, 0, 0xFFFF));
    FUZZ_CHECK(In(c.Element, 0, 15) && In(c.LowNibble, 0, 15) && In(c.Action, 0, 255));
    FUZZ_CHECK(In(c.DescriptionMessage, 0, 255) && In(c.MemoryNeeded, 0, 255));
    CheckName(c.Name, kChipNameBytes);
  }
  for (const auto& r : GameTables.BattleSetUps) {
    for (int32_t v : r) FUZZ_CHECK(In(v, 0, 255));
  }
  for (const auto& r : GameTables.SpawnTriples) {
    for (int32_t v : r) FUZZ_CHECK(In(v, 0, 255));
  }
  for (const auto& r : GameTables.VirusInit) {
    for (int32_t v : r) FUZZ_CHECK(In(v, 0, 255));
  }
  for (const auto& r : GameTables.VirusRecords) {
    for (int32_t v : r) FUZZ_CHECK(In(v, 0, 255));
  }
  for (const auto& m : GameTables.MailList) {
    FUZZ_CHECK(In(m.Sender, 0, 255) && In(m.Recipient, 0, 255));
    // Any index names a sender or nobody, never a read outside the name tables.
    const std::string who = std::string(MailSenderName(m.Sender)) + MailRecipientName(m.Recipient);
    FUZZ_CHECK(who.size() < 64);
    CheckName(m.Subject, kMailSubjectBytes);
  }
  for (const auto& item : BootTables.ItemNames) {
    FUZZ_CHECK(In(item.Value, 0, 255) && In(item.Amount, 0, 0xFFFF));
    CheckName(item.Name, kItemNameBytes);
  }

  // The sheets: tables (segment 0), image packs (1, 2) and palette sets (4), as the boot loads
  // them.
  ResetScratchpadStore();
  for (int32_t k : {0, 1, 2, 4}) Store.DataSegments[size_t(k)] = in.Piece();
  LoadBootSheets(
      [](int32_t row, int32_t percent) { FUZZ_CHECK(In(row, 0, 1) && In(percent, 0, 100)); });
  return 0;
}
