// Decoding the boot's game tables from the data segments.
#include "boot/boot_tables.h"

#include <algorithm>
#include <cstring>

#include "resources/game_state.h"
#include "resources/scratchpad.h"
#include "runtime/sjis.h"
#include "runtime/byte_order.h"

namespace vyr {

// Turns the raw data segments into the tables the game reads. Each decoder walks fixed-size
// records, picks out bytes, big-endian words or packed bits, and writes them to the shared
// GameTables, BootTables or Chips; names pass through FixedGameText. Most tables are filled to a
// constant count whatever the segment's length, while encounters and panel layouts take their
// count from it. The decoders do not read each other's results, so their order is free, but the
// segments must be in place first.
GameTableRecord GameTables;

void ResetGameTables() {
  GameTables = GameTableRecord{};
}

const std::array<const char*, kMailSenderCount> kMailSenderNames = {
    "Net Courier News", "Harbor Daily Web", "Dr. Ilse Marrow",  "Teo", "Juna",
    "Officer Brandt",   "Sable Institute",  "Grid Weather Desk"};
const std::array<const char*, kMailRecipientCount> kMailRecipientNames = {
    "Operator", "Dear Operator", "Op", "Navi Operator", "Vyr Link List"};

const char* MailSenderName(int32_t index) {
  // Decoded mail keeps the index as a raw byte, 0 to 255, so one beyond the names yields an empty
  // string.
  return index >= 0 && index < kMailSenderCount ? kMailSenderNames[size_t(index)] : "";
}

const char* MailRecipientName(int32_t index) {
  return index >= 0 && index < kMailRecipientCount ? kMailRecipientNames[size_t(index)] : "";
}

namespace {

// A byte of the segment, zero past its end.
int32_t ByteAt(Bytes b, size_t offset) {
  return offset < b.size() ? b[offset] : 0;
}

int32_t Be16At(Bytes b, size_t offset) {
  return int32_t(ReadBE16At(b, offset));
}

int32_t Be32At(Bytes b, size_t offset) {
  return int32_t(ReadBE32At(b, offset));
}

void Report(const RecordProgress& progress, int32_t k) {
  // The callback may be empty, as when the battle tables are decoded without a progress display.
  if (progress) progress(k);
}

}  // namespace

std::string FixedGameText(Bytes bytes, size_t offset, size_t width) {
  // Taking a subspan from past the end is undefined, so this test must come first; the minimum
  // below then shortens a field cut off by the segment's end.
  if (offset >= bytes.size()) return "";
  const Bytes field = bytes.subspan(offset, std::min(width, bytes.size() - offset));
  size_t length = 0;
  while (length < field.size() && field[length] != 0) ++length;
  // Text stops at the first zero byte or at the full width, so a name that fills its field needs
  // no terminator.
  return SjisToUtf8(field.first(length));
}

void DecodeProgramAdvances(Bytes s) {
  for (size_t k = 0; k < size_t(kProgramAdvanceCount); ++k) {
    auto& r = GameTables.ProgramAdvanceTable[k];
    const size_t o = 8 * k;
    // The first four bytes are stored in reverse: r[0] comes from byte 3 and r[3] from byte 0.
    for (size_t i = 0; i < 4; ++i) r[i] = ByteAt(s, o + 3 - i);
    const uint32_t w = uint32_t(Be32At(s, o + 4));
    // Four 5-bit fields from the low end, then the top 12 bits: 0x00100C22 gives 2, 1, 3, 0 and 1.
    r[4] = int32_t(w & 31);
    r[5] = int32_t(w >> 5 & 31);
    r[6] = int32_t(w >> 10 & 31);
    r[7] = int32_t(w >> 15 & 31);
    // The cast comes before the shift, so the top field keeps its sign: 0xFFF00000 gives -1.
    r[8] = int32_t(w) >> 20;
  }
}

void DecodeChipEntries(Bytes s, const RecordProgress& progress) {
  for (int32_t k = 0; k < kChipEntryRecords; ++k) {
    // Each 4-byte record fills two neighbouring entries: record 3 goes to entries 6 and 7.
    Chips.ChipEntryTable[size_t(2 * k)] = Be16At(s, size_t(4 * k));
    Chips.ChipEntryTable[size_t(2 * k + 1)] = Be16At(s, size_t(4 * k + 2));
    Report(progress, k);
  }
}

void DecodeActions(Bytes s, const RecordProgress& progress) {
  for (int32_t k = 0; k < kActionCount; ++k) {
    auto& r = GameTables.ActionTable[size_t(k)];
    const size_t o = size_t(8 * k);
    const int32_t b0 = ByteAt(s, o), b7 = ByteAt(s, o + 7);
    // The record starts with its own index. Byte 0 holds two fields, so 0x85 gives 5 and 2; byte 7
    // holds four, so 0x1D gives 3, 1, 0 and 1. Byte 4 is not read.
    r = {k,           ByteAt(s, o + 3), ByteAt(s, o + 2), ByteAt(s, o + 1),
         b0 & 63,     b0 >> 6,          b7 >> 3 & 3,      b7 >> 2 & 1,
         b7 >> 1 & 1, b7 & 1,           ByteAt(s, o + 6), ByteAt(s, o + 5)};
    Report(progress, k);
  }
}

void DecodeAttackPatterns(Bytes s) {
  for (size_t k = 0; k < size_t(kAttackPatternCount); ++k) {
    for (size_t i = 0; i < 3; ++i) GameTables.AttackPatterns[k][i] = Be32At(s, 12 * k + 4 * i);
  }
}

void DecodeChipData(Bytes records, Bytes names, const RecordProgress& progress) {
  for (int32_t k = 0; k < kChipDataCount; ++k) {
    ChipDataRecord& c = BootTables.ChipData[size_t(k)];
    const size_t o = size_t(8 * k);
    c.Number = k;
    c.Class = ByteAt(records, o);
    c.Byte1 = ByteAt(records, o + 1);
    c.Attack = Be16At(records, o + 2);
    // One byte holds two values: 0x35 gives Element 3 and LowNibble 5.
    c.Element = ByteAt(records, o + 4) >> 4;
    c.LowNibble = ByteAt(records, o + 4) & 15;
    c.DescriptionMessage = ByteAt(records, o + 5);
    c.MemoryNeeded = ByteAt(records, o + 6);
    c.Action = ByteAt(records, o + 7);
    c.Name = FixedGameText(names, size_t(kChipNameBytes * k), kChipNameBytes);
    Report(progress, k);
  }
}

void DecodeBattleSetUps(Bytes s) {
  for (size_t k = 0; k < size_t(kBattleSetUpCount); ++k) {
    const size_t o = 8 * k;
    // Bytes 3 to 0 come first, then 7 and 6; bytes 4 and 5 are not read.
    GameTables.BattleSetUps[k] = {ByteAt(s, o + 3), ByteAt(s, o + 2), ByteAt(s, o + 1),
                                  ByteAt(s, o),     ByteAt(s, o + 7), ByteAt(s, o + 6)};
  }
}

void DecodeSpawnTriples(Bytes s, const RecordProgress& progress) {
  for (int32_t k = 0; k < kSpawnCount; ++k) {
    const size_t o = size_t(4 * k);
    GameTables.SpawnTriples[size_t(k)] = {ByteAt(s, o + 3), ByteAt(s, o + 2), ByteAt(s, o + 1)};
    Report(progress, k);
  }
}

void DecodeSpawnWords(Bytes s) {
  // Records are 8 bytes apart, but only the first word of each is kept.
  for (size_t k = 0; k < size_t(kSpawnCount); ++k) GameTables.SpawnWords[k] = Be32At(s, 8 * k);
}

void DecodeVirusInit(Bytes s) {
  for (size_t k = 0; k < size_t(kVirusInitCount); ++k) {
    const size_t o = 4 * k;
    GameTables.VirusInit[k] = {ByteAt(s, o + 3), ByteAt(s, o + 2), ByteAt(s, o + 1), ByteAt(s, o)};
  }
}

void DecodeMailList(Bytes records, Bytes subjects) {
  for (size_t k = 0; k < GameTables.MailList.size(); ++k) {
    MailRecord& m = GameTables.MailList[k];
    // These bytes are taken in stored order, unlike the reversed ones in the spawn and set-up
    // tables.
    m.Kind = ByteAt(records, 4 * k);
    m.Sender = ByteAt(records, 4 * k + 1);
    m.Recipient = ByteAt(records, 4 * k + 2);
    m.Extra = ByteAt(records, 4 * k + 3);
    m.Subject = FixedGameText(subjects, kMailSubjectBytes * k, kMailSubjectBytes);
  }
}

void DecodeVirusRecords(Bytes s) {
  for (size_t k = 0; k < size_t(kVirusRecordCount); ++k) {
    const size_t o = 8 * k;
    GameTables.VirusRecords[k] = {ByteAt(s, o), ByteAt(s, o + 1), ByteAt(s, o + 2),
                                  ByteAt(s, o + 3), ByteAt(s, o + 4)};
  }
}

void DecodeItemNames(Bytes values, Bytes names) {
  for (size_t k = 0; k < size_t(kItemKindCount); ++k) {
    ItemNameRecord& item = BootTables.ItemNames[k];
    item.Value = ByteAt(values, 4 * k + 3);
    item.Amount = Be16At(values, 4 * k);
    item.Cost = ByteAt(values, 4 * k + 2);
    item.Name = FixedGameText(names, kItemNameBytes * k, kItemNameBytes);
  }
}

void DecodeVirusStats(Bytes s) {
  for (size_t k = 0; k < size_t(kVirusStatWords); ++k) GameTables.VirusStats[k] = Be32At(s, 4 * k);
}

void DecodeEncounters(Bytes s) {
  // The division drops an incomplete last record, and the cap limits the table however long the
  // segment is.
  const size_t count = std::min(s.size() / size_t(kEncounterBytes), size_t(kMaxEncounters));
  GameTables.Encounters.assign(count, EncounterRecord{});
  for (size_t k = 0; k < count; ++k) {
    EncounterRecord& e = GameTables.Encounters[k];
    const size_t o = size_t(kEncounterBytes) * k;
    e.Layout = Be32At(s, o);
    for (size_t v = 0; v < 3; ++v) {
      // The three pairs sit at bytes 6 and 7, 10 and 11, and 14 and 15 of the record.
      e.Position[v] = ByteAt(s, o + 4 * v + 6);
      e.KindLevel[v] = ByteAt(s, o + 4 * v + 7);
    }
  }
}

void DecodePanelLayouts(Bytes s) {
  const size_t count = std::min(s.size() / size_t(kPanelLayoutBytes), size_t(kMaxPanelLayouts));
  GameTables.PanelLayouts.assign(count, PanelLayout{});
  for (size_t k = 0; k < count; ++k) {
    for (size_t row = 0; row < 3; ++row) {
      const size_t o = size_t(kPanelLayoutBytes) * k + 4 * row;
      for (size_t c = 0; c < 6; ++c) {
        // Each row takes 4 bytes and the first is skipped. The other three hold two panels each,
        // high half first: 0x12 gives 1 and then 2.
        const int32_t byte = ByteAt(s, o + 1 + c / 2);
        // Cells run row by row, so row 1, column 2 is cell 8.
        GameTables.PanelLayouts[k][6 * row + c] = c % 2 == 0 ? byte >> 4 : byte & 15;
      }
    }
  }
}

void DecodeVirusNames(Bytes s) {
  for (size_t k = 0; k < GameTables.VirusNames.size(); ++k) {
    GameTables.VirusNames[k] = FixedGameText(s, kVirusNameBytes * k, kVirusNameBytes);
  }
}

void DecodeBattleTablesFromStore() {
  // Only views the stored segment without copying it, so Store must already hold the loaded data.
  auto segment = [](int k) { return Bytes(Store.DataSegments[size_t(k)]); };
  DecodeChipEntries(segment(21));
  DecodeActions(segment(24));
  DecodeAttackPatterns(segment(25));
  DecodeChipData(segment(23), segment(22));
  DecodeVirusInit(segment(28));
  DecodeVirusRecords(segment(36));
  DecodeVirusStats(segment(30));
  DecodeVirusNames(segment(29));
  DecodeEncounters(segment(31));
  DecodePanelLayouts(segment(32));
}

}  // namespace vyr
