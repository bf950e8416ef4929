// The requests to the ranking service: player registration, score registration, the folder of
// a ranked player and the month's ranking battle file, with the parsers of their answers.
// Every result goes to TaskStatus; the network menu decides what to show for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "online/http_client.h"
#include "online/online_state.h"

namespace vyr {

inline constexpr const char* kServicePrefix = "/wp-json/qelvan/";
// Folder values name ChipEntryTable entries; a value past the decoded entries from the service
// shows as an empty place rather than indexing past the table.
inline constexpr int32_t kRankFolderEntryLimit = 510;
// Virus kinds with a statistics record (five words for each of four levels in 680 words).
inline constexpr int32_t kRankVirusKinds = 34;
// Answer codes.
inline constexpr int32_t kAnswerNewPlayer = 0x70;
inline constexpr int32_t kAnswerMessage = 0x6F;

// The ranking month of the requests: year × 100 + month from header words 55 and 56.
int32_t RankingMonthValue();

// Player registration (GET). TaskStatus: 1 registered, 0x70 a new number of 0, 0x6F a message
// to show, another answer code, or the status values of StatusToTask.
void RegisterPlayer();
// Score registration (POST) with the 30 entries of the folder in use.
void RegisterScore(std::span<const int32_t, 30> folder);
// The folder of the player at ranking place 0..9 into RankedFolder.
void FetchRankedFolder(int32_t place);
// Downloads ranking battle file `n`, keeps it in the scratchpad and loads the tables.
// TaskStatus 0 on success, 1 on any failure (the stored copy then stays as it was).
void DownloadRankData(int32_t n);
// The tables from the stored copy.
void LoadRankData();
// The tables from a ranking battle file: ten encounters' three virus words, then their three
// panel-row words, big-endian.
void LoadRankTables(std::span<const uint8_t, kRankFileSize> file);
// "New Record!" after the series result text.
void AppendNewRecord();

// Gives this installation its own n1..n3 when all three are 0 (true when it did). The service
// ties a player number to them, so nobody else can post scores under that number. The caller
// stores the header; EnsureInstallationIds also flushes it.
bool ChooseInstallationIds();
void EnsureInstallationIds();

// The answer parsers, fed with the status header and the body as they came.
void ApplyPlayerAnswer(const std::string& status, std::span<const uint8_t> body);
void ApplyScoreAnswer(const std::string& status, std::span<const uint8_t> body);
void ApplyFolderAnswer(const std::string& status, std::span<const uint8_t> body);
// True when `file` is a usable ranking battle file: exactly 240 bytes, and every encounter has
// at least one virus and only viruses in rows 0..2, columns 1..5, of a kind with statistics.
bool CheckRankFile(std::span<const uint8_t> file);

// The host part of ServiceBaseUrl (no scheme, no port).
std::string ServiceHost(const std::string& baseUrl);

}  // namespace vyr
