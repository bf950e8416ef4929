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

// Game text of at most `width` bytes at `offset`, up to its first zero byte, in UTF-8.
std::string FixedGameText(Bytes bytes, size_t offset, size_t width);

}  // namespace vyr
