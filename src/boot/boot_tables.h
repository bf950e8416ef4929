// The game tables the boot builds from the data segments: program advances, chip entries and
// records, battle actions and attack patterns, set-up and spawn tables, mail, virus and item
// tables. Each decoder reads its segment as far as it goes; missing bytes read as zero.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vyr {

inline constexpr int32_t kProgramAdvanceCount = 34;
inline constexpr int32_t kChipEntryRecords = 255;  // two entries each
inline constexpr int32_t kActionCount = 265;
inline constexpr int32_t kAttackPatternCount = 227;
inline constexpr int32_t kBattleSetUpCount = 22;
inline constexpr int32_t kSpawnCount = 148;
inline constexpr int32_t kVirusInitCount = 22;
inline constexpr int32_t kVirusRecordCount = 45;
inline constexpr int32_t kVirusStatWords = 680;
inline constexpr int32_t kMailSenderCount = 8;
inline constexpr int32_t kMailRecipientCount = 5;
inline constexpr int32_t kChipNameBytes = 16;
inline constexpr int32_t kItemNameBytes = 16;
inline constexpr int32_t kMailSubjectBytes = 30;
inline constexpr int32_t kVirusKindCount = kVirusStatWords / 20;  // five words per kind and level
inline constexpr int32_t kVirusNameBytes = 16;
inline constexpr int32_t kEncounterBytes = 16;
inline constexpr int32_t kPanelLayoutBytes = 12;
// Upper bounds on the records taken from segments 31 and 32, whatever their size claims.
inline constexpr int32_t kMaxEncounters = 1024;
inline constexpr int32_t kMaxPanelLayouts = 256;

// One mail of the mail list. Sender and Recipient index the name tables below; an index
// outside them names nobody.
struct MailRecord {
  int32_t Kind = 0;  // byte 0, kept as it is
  int32_t Sender = 0;
  int32_t Recipient = 0;
  int32_t Extra = 0;    // byte 3, kept as it is
  std::string Subject;  // UTF-8
  bool operator==(const MailRecord&) const = default;
};

// One encounter of segment 31: the panel layout and three virus slots, each a position byte
// (high nibble column, low nibble row; below 16 no virus) and a kind-and-level byte.
struct EncounterRecord {
  int32_t Layout = 0;
  std::array<int32_t, 3> Position{};
  std::array<int32_t, 3> KindLevel{};  // kind in bits 2..7, level in bits 0..1
  bool operator==(const EncounterRecord&) const = default;
};

// One panel layout of segment 32: a nibble per panel, row by row.
using PanelLayout = std::array<int32_t, 18>;

struct GameTableRecord {
  // Bytes 3, 2, 1, 0 of the first word, then the second word's fields 0..4, 5..9, 10..14,
  // 15..19 and the signed 20..31.
  std::array<std::array<int32_t, 9>, kProgramAdvanceCount> ProgramAdvanceTable{};
  std::array<std::array<int32_t, 12>, kActionCount> ActionTable{};
  std::array<std::array<int32_t, 3>, kAttackPatternCount> AttackPatterns{};
  std::array<std::array<int32_t, 6>, kBattleSetUpCount> BattleSetUps{};
  std::array<std::array<int32_t, 3>, kSpawnCount> SpawnTriples{};
  std::array<int32_t, kSpawnCount> SpawnWords{};  // data/new/tab/se01.dat
  std::array<std::array<int32_t, 4>, kVirusInitCount> VirusInit{};
  std::array<MailRecord, 18> MailList{};
  std::array<std::array<int32_t, 5>, kVirusRecordCount> VirusRecords{};
  std::array<int32_t, kVirusStatWords> VirusStats{};
  std::vector<EncounterRecord> Encounters;                    // segment 31, whole records only
  std::vector<PanelLayout> PanelLayouts;                      // segment 32, whole records only
  std::array<std::string, 4 * kVirusKindCount> VirusNames{};  // segment 29, kind * 4 + level
};
extern GameTableRecord GameTables;
void ResetGameTables();

// The fixed names a mail's sender and recipient bytes select.
extern const std::array<const char*, kMailSenderCount> kMailSenderNames;
extern const std::array<const char*, kMailRecipientCount> kMailRecipientNames;
// The name, or "" for an index outside the table.
const char* MailSenderName(int32_t index);
const char* MailRecipientName(int32_t index);

using Bytes = std::span<const uint8_t>;
// Called with the record number after each record, for the boot's progress rows.
using RecordProgress = std::function<void(int32_t k)>;

void DecodeProgramAdvances(Bytes segment20);
void DecodeChipEntries(Bytes segment21, const RecordProgress& progress = {});
void DecodeActions(Bytes segment24, const RecordProgress& progress = {});
void DecodeAttackPatterns(Bytes segment25);
// Chip records from segment 23 with their names from segment 22, into BootTables.ChipData.
void DecodeChipData(Bytes segment23, Bytes segment22, const RecordProgress& progress = {});
void DecodeBattleSetUps(Bytes segment26);
void DecodeSpawnTriples(Bytes segment27, const RecordProgress& progress = {});
void DecodeSpawnWords(Bytes se01);
void DecodeVirusInit(Bytes segment28);
void DecodeMailList(Bytes segment8, Bytes segment9);
void DecodeVirusRecords(Bytes segment36);
// Item values from segment 18 and names from segment 19, into BootTables.ItemNames.
void DecodeItemNames(Bytes segment18, Bytes segment19);
void DecodeVirusStats(Bytes segment30);
// Encounters (16 bytes each) and panel layouts (12 bytes each): only whole records are kept, at
// most kMaxEncounters and kMaxPanelLayouts.
void DecodeEncounters(Bytes segment31);
void DecodePanelLayouts(Bytes segment32);

// Decodes, from the loaded data segments, every table a battle reads (chip entries and
// records, actions, attack patterns, viruses, encounters and layouts), without the boot's
// progress screen: for tools and tests that set up battles on their own.
void DecodeBattleTablesFromStore();
// 16-byte virus names, one per kind and level.
void DecodeVirusNames(Bytes segment29);

// Game text of at most `width` bytes at `offset`, up to its first zero byte, in UTF-8.
std::string FixedGameText(Bytes bytes, size_t offset, size_t width);

}  // namespace vyr
