// The SQLite back end: one connection per process behind a lock, WAL journal so that readers
// of other processes are not blocked, and immediate transactions so that two processes
// posting at once take turns instead of failing.
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>

#include "store.h"

namespace rankd {

namespace {

// The primary key allows one score per player and month. The index scores_rank follows the order
// ReadTopTen sorts by, and scores_seq keeps the max(seq) lookup in PostScore cheap. The posted
// column is not listed here; AddPostedColumn supplies it for new and old databases alike.
constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS players (
    p INTEGER PRIMARY KEY AUTOINCREMENT,
    n1 INTEGER NOT NULL, n2 INTEGER NOT NULL, n3 INTEGER NOT NULL,
    name BLOB);
  CREATE TABLE IF NOT EXISTS scores (
    p INTEGER NOT NULL, ym INTEGER NOT NULL, score INTEGER NOT NULL,
    folder BLOB NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY (p, ym));
  CREATE INDEX IF NOT EXISTS scores_rank ON scores (ym, score DESC, seq);
  CREATE INDEX IF NOT EXISTS scores_seq ON scores (seq);
)";

// Prepared statements, kept for the life of the connection: every request runs the same few.
using StatementCache = std::unordered_map<const char*, sqlite3_stmt*>;

// One use of a cached statement, reset and cleared when it goes.
class Statement {
 public:
  // The cache compares the address of the SQL text, not its characters, so pass string literals
  // only: a temporary buffer could later share its address with different SQL. Two live Statements
  // from the same literal would also share one cursor and one set of bindings.
  Statement(sqlite3* db, StatementCache& cache, const char* sql) : db_(db) {
    auto& slot = cache[sql];
    if (!slot &&
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK)
      throw StoreError(sqlite3_errmsg(db));
    stmt_ = slot;
  }
  // The reset ends a statement that was left at a row, as in AddPlayer and HasScores, so that it
  // holds no lock after the call. Bindings survive a reset and are cleared separately.
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, while the columns read by Int, Blob and IsNull count from 0.
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const void* data, int size) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's buffer need not
    // outlive the call.
    sqlite3_bind_blob(stmt_, i, data, size, SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(sqlite3_errmsg(db_));
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::string Blob(int col) {
    // SQLite returns a null pointer for NULL and for a zero-length blob; both become an empty
    // string here, and IsNull tells them apart. The bytes are copied because the pointer dies with
    // the next step or reset.
    const void* p = sqlite3_column_blob(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore : public RankStore {
 public:
  explicit SqliteStore(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, which leaves mutex_ as the only
    // guard between threads.
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // The message belongs to the handle, so it is copied before the close. There is no handle at
      // all when memory ran out.
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + message);
    }
    // Waits up to 10 seconds for another process's lock. It comes first so that the statements
    // below already wait too.
    sqlite3_busy_timeout(db_, 10000);
    // The journal mode cannot be changed inside a transaction, so this runs before BEGIN.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // Taking the write lock before looking for the column keeps two starting processes from both
    // trying to add it.
    Exec("BEGIN IMMEDIATE");
    Exec(kSchema);
    AddPostedColumn();
    Exec("COMMIT");
  }
  ~SqliteStore() override {
    // sqlite3_close refuses to close a connection that still has prepared statements.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  int32_t AddPlayer(const Installation& who) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, cache_, "INSERT INTO players (n1, n2, n3) VALUES (?, ?, ?) RETURNING p");
    s.Bind(1, who.n1).Bind(2, who.n2).Bind(3, who.n3);
    if (!s.Step()) throw StoreError("no player number");
    const int64_t p = s.Int(0);
    if (p > INT32_MAX) throw StoreError("player numbers are used up");
    return int32_t(p);
  }

  std::optional<Installation> FindPlayer(int32_t player) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, cache_, "SELECT n1, n2, n3 FROM players WHERE p = ?");
    s.Bind(1, player);
    if (!s.Step()) return std::nullopt;
    return Installation{int32_t(s.Int(0)), int32_t(s.Int(1)), int32_t(s.Int(2))};
  }

  // One transaction covers the write and the three reads, so best, place and topTen describe the
  // same state. With 5000 on record, posting 4000 changes nothing and returns 5000 with the folder
  // stored beside it.
  ScoreResult PostScore(int32_t player, int32_t month, int32_t score, const FolderBytes& folder,
                        int32_t date) override {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
      ScoreResult result;
      {
        // Only a strictly higher score replaces the row; an equal one keeps the old folder, date
        // and seq. A replaced row takes a new highest seq, so among equal scores the one reached
        // first ranks first.
        Statement s(db_, cache_,
                    "INSERT INTO scores (p, ym, score, folder, seq, posted) VALUES (?, ?, ?, ?, "
                    "(SELECT coalesce(max(seq), 0) + 1 FROM scores), ?) "
                    "ON CONFLICT (p, ym) DO UPDATE SET score = excluded.score, "
                    "folder = excluded.folder, seq = excluded.seq, posted = excluded.posted "
                    "WHERE excluded.score > scores.score");
        s.Bind(1, player).Bind(2, month).Bind(3, score).Bind(4, folder.data(), int(folder.size()));
        s.Bind(5, date);
        s.Step();
      }
      {
        Statement s(db_, cache_, "SELECT score, folder FROM scores WHERE p = ? AND ym = ?");
        s.Bind(1, player).Bind(2, month);
        if (!s.Step()) throw StoreError("score not on record");
        result.best = int32_t(s.Int(0));
        const std::string f = s.Blob(1);
        std::copy_n(f.begin(), std::min(f.size(), result.folder.size()), result.folder.begin());
      }
      {
        // The place is one more than the number of better scores: with 9000, 8000, 8000 and 7000,
        // both 8000s are second and 7000 is fourth.
        Statement s(db_, cache_, "SELECT count(*) FROM scores WHERE ym = ? AND score > ?");
        s.Bind(1, month).Bind(2, result.best);
        s.Step();
        result.place = int32_t(s.Int(0)) + 1;
      }
      // TopTen would lock mutex_ a second time in the same thread, which std::mutex does not
      // allow.
      result.topTen = ReadTopTen(month);
      Exec("COMMIT");
      return result;
    } catch (...) {
      // Calls sqlite3_exec directly because Exec could throw and replace the error being passed
      // on.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::vector<RankRow> TopTen(int32_t month) override {
    std::lock_guard lock(mutex_);
    return ReadTopTen(month);
  }

  bool HasScores(int32_t month) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, cache_, "SELECT 1 FROM scores WHERE ym = ? LIMIT 1");
    s.Bind(1, month);
    return s.Step();
  }

  std::optional<FolderBytes> Folder(int32_t player, int32_t month) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, cache_, "SELECT folder FROM scores WHERE p = ? AND ym = ?");
    s.Bind(1, player).Bind(2, month);
    if (!s.Step()) return std::nullopt;
    FolderBytes folder{};
    const std::string f = s.Blob(0);
    std::copy_n(f.begin(), std::min(f.size(), folder.size()), folder.begin());
    return folder;
  }

  bool SetName(int32_t player, const std::string& sjisName) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, cache_, "UPDATE players SET name = ? WHERE p = ?");
    s.Bind(1, sjisName.data(), int(sjisName.size())).Bind(2, player);
    s.Step();
    // The count includes a matched row whose name stays the same, so false means that no such
    // player exists.
    return sqlite3_changes(db_) > 0;
  }

 private:
  // The caller holds the lock.
  std::vector<RankRow> ReadTopTen(int32_t month) {
    std::vector<RankRow> rows;
    Statement s(
        db_, cache_,
        "SELECT s.p, s.score, pl.name, s.posted FROM scores s JOIN players pl ON pl.p = s.p "
        "WHERE s.ym = ? ORDER BY s.score DESC, s.seq LIMIT 10");
    s.Bind(1, month);
    while (s.Step()) {
      const int32_t p = int32_t(s.Int(0));
      // A player who never set a name has NULL and gets DefaultName; a name set to an empty string
      // stays empty.
      rows.push_back(
          {p, int32_t(s.Int(1)), s.IsNull(2) ? DefaultName(p) : s.Blob(2), int32_t(s.Int(3))});
    }
    return rows;
  }

  // Databases made before scores carried their date gain the column; their old rows read 0.
  void AddPostedColumn() {
    bool present = false;
    {
      // The inner block ends this read before the table is altered.
      Statement s(db_, cache_, "SELECT 1 FROM pragma_table_info('scores') WHERE name = 'posted'");
      present = s.Step();
    }
    if (!present) Exec("ALTER TABLE scores ADD COLUMN posted INTEGER NOT NULL DEFAULT 0");
  }

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // SQLite allocated the message, so it is copied and then released with sqlite3_free before
      // the throw.
      const std::string message = error ? error : "statement failed";
      sqlite3_free(error);
      throw StoreError(message);
    }
  }

  sqlite3* db_ = nullptr;
  StatementCache cache_;
  // Guards the connection and the cached statements together. Public methods take it once; the
  // private helpers do not.
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<RankStore> OpenSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

}  // namespace rankd
