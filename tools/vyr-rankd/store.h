// Storage of the stand-in ranking service: players and their installation numbers, the best
// score of each player and month with its folder, and the names. Everything the service knows
// lives behind this interface, in SQLite or PostgreSQL, so several service processes can share
// one database.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rankd {

using FolderBytes = std::array<uint8_t, 60>;

struct Installation {
  int32_t n1 = 0, n2 = 0, n3 = 0;
  bool operator==(const Installation&) const = default;
};

struct RankRow {
  int32_t player = 0;
  int32_t score = 0;
  std::string name;    // Shift-JIS, at most 12 bytes
  int32_t posted = 0;  // yyyymmdd of the service when the score was set; 0 when unknown
};

struct ScoreResult {
  int32_t best = 0;   // the score on record after the post
  int32_t place = 0;  // 1 + the number of players with a higher score
  FolderBytes folder{};
  std::vector<RankRow> topTen;  // higher scores first; equal scores, earlier record first
};

// A storage failure (the database is unreachable, a statement failed).
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RankStore {
 public:
  virtual ~RankStore() = default;
  // A new player number (1 or more) tied to `who`.
  virtual int32_t AddPlayer(const Installation& who) = 0;
  virtual std::optional<Installation> FindPlayer(int32_t player) = 0;
  // Keeps the higher of `score` and the score on record for (player, month); a new best also
  // replaces the folder, records `date` (yyyymmdd) and takes the latest place among equal
  // scores.
  virtual ScoreResult PostScore(int32_t player, int32_t month, int32_t score,
                                const FolderBytes& folder, int32_t date) = 0;
  // The month's ten best, as PostScore reports them: one indexed read of at most ten rows.
  virtual std::vector<RankRow> TopTen(int32_t month) = 0;
  // True when anyone has a score for the month (one indexed look-up).
  virtual bool HasScores(int32_t month) = 0;
  virtual std::optional<FolderBytes> Folder(int32_t player, int32_t month) = 0;
  // False when there is no such player.
  virtual bool SetName(int32_t player, const std::string& sjisName) = 0;
};

// "sqlite:PATH" or a PostgreSQL URL ("postgresql://..." or "postgres://...").
std::unique_ptr<RankStore> OpenStore(const std::string& url, int connections);
std::unique_ptr<RankStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<RankStore> OpenPostgresStore(const std::string& url, int connections);

// The name shown for a player who was never given one.
std::string DefaultName(int32_t player);

}  // namespace rankd
