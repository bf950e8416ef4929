// The PostgreSQL back end, for operators who run several service processes behind one
// address: a small pool of connections, player numbers and record order from sequences, and
// each score post as one transaction whose upsert keeps the best score atomically.
#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "store.h"

namespace rankd {

namespace {

// Keeps players and monthly scores in PostgreSQL behind the RankStore interface. The public
// methods borrow a Connection through WithConnection, which waits for an idle one, runs the
// method's lambda and puts the connection back. Connection turns a failed statement into a
// StoreError, and Result owns the rows of a successful one. The constructor creates the tables
// before the rest of the pool is opened, so later queries can rely on them. OpenStore picks the
// back end from the URL.
constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS players (
    p SERIAL PRIMARY KEY,
    n1 INTEGER NOT NULL, n2 INTEGER NOT NULL, n3 INTEGER NOT NULL,
    name BYTEA);
  CREATE SEQUENCE IF NOT EXISTS score_seq;
  CREATE TABLE IF NOT EXISTS scores (
    p INTEGER NOT NULL, ym INTEGER NOT NULL, score INTEGER NOT NULL,
    folder BYTEA NOT NULL, seq BIGINT NOT NULL,
    PRIMARY KEY (p, ym));
  CREATE INDEX IF NOT EXISTS scores_rank ON scores (ym, score DESC, seq);
  ALTER TABLE scores ADD COLUMN IF NOT EXISTS posted INTEGER NOT NULL DEFAULT 0;
)";

// One query result, cleared when it goes out of scope.
class Result {
 public:
  // Takes ownership of r. Text and Int are for text-format results; Bytes goes by the stored
  // length, so it also suits binary ones with zero bytes in them. A NULL field reads as an empty
  // string, so IsNull must be asked where the difference matters.
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  int Rows() const { return PQntuples(r_); }
  std::string Text(int row, int col) const { return PQgetvalue(r_, row, col); }
  int32_t Int(int row, int col) const { return int32_t(std::stol(Text(row, col))); }
  bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col); }
  std::string Bytes(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), size_t(PQgetlength(r_, row, col)));
  }

 private:
  PGresult* r_;
};

// A parameter: text, or binary bytes.
struct Param {
  // As text, libpq reads it up to the terminating zero and ignores the length; as binary, the
  // length decides and zero bytes may occur.
  std::string value;
  bool binary = false;
};

// Numbers travel as decimal text and the server converts them, so no byte order has to be dealt
// with when sending.
Param P(int64_t v) {
  return {std::to_string(v), false};
}

// One libpq connection, which two threads must not use at once. The pool sees to that by taking it
// out of idle_ while a method works with it.
class Connection {
 public:
  explicit Connection(const std::string& url) : c_(PQconnectdb(url.c_str())) {
    // The destructor does not run when a constructor throws, so the handle is freed here, after
    // its message has been copied.
    if (PQstatus(c_) != CONNECTION_OK) {
      const std::string message = PQerrorMessage(c_);
      PQfinish(c_);
      throw StoreError("cannot connect to the database: " + message);
    }
    // "already exists, skipping" and the like are not worth a line on every start.
    PQsetNoticeProcessor(
        c_, [](void*, const char*) {}, nullptr);
  }
  ~Connection() { PQfinish(c_); }

  // Runs one statement; binary-format results when `binaryResult`.
  Result Run(const char* sql, const std::vector<Param>& params = {}, bool binaryResult = false) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const auto& p : params) {
      // These pointers lead into params, which must stay unchanged until PQexecParams returns.
      values.push_back(p.value.data());
      lengths.push_back(int(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r = PQexecParams(c_, sql, int(params.size()), nullptr, values.data(), lengths.data(),
                               formats.data(), binaryResult ? 1 : 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string message = PQresultErrorMessage(r);
      PQclear(r);
      throw StoreError(message);
    }
    // Result cannot be copied; it is built directly in the caller's place, so PQclear runs once.
    return Result(r);
  }
  // Uses PQexec because it accepts several statements in one string, as kSchema needs, while
  // PQexecParams takes one. Rows are dropped.
  void Exec(const char* sql) {
    PGresult* r = PQexec(c_, sql);
    const auto status = PQresultStatus(r);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StoreError(message);
  }
  // Tells what libpq last noticed: a lost server shows up after a statement has failed, not
  // before.
  bool Broken() const { return PQstatus(c_) != CONNECTION_OK; }

 private:
  PGconn* c_;
};

// Decodes an integer column of a binary-format result: the bytes 00 00 01 2C give 300.
int32_t BigEndianInt(const std::string& bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) v = v << 8 | uint8_t(bytes[i]);
  return int32_t(v);
}

class PostgresStore : public RankStore {
 public:
  PostgresStore(const std::string& url, int connections) : url_(url) {
    auto first = std::make_unique<Connection>(url);
    // Processes that start together must not race to create the tables.
    first->Exec("SELECT pg_advisory_lock(72710)");
    // Can run on a database already in use: existing tables are left alone, and a scores table
    // without the posted column gains it, with 0 in its old rows. If this throws, first is
    // destroyed, and the end of its session releases the lock.
    first->Exec(kSchema);
    first->Exec("SELECT pg_advisory_unlock(72710)");
    idle_.push_back(std::move(first));
    for (int i = 1; i < connections; ++i) idle_.push_back(std::make_unique<Connection>(url));
  }

  int32_t AddPlayer(const Installation& who) override {
    return WithConnection([&](Connection& c) {
      // RETURNING hands back the number the sequence gave this very row, whatever other processes
      // insert meanwhile.
      Result r = c.Run("INSERT INTO players (n1, n2, n3) VALUES ($1, $2, $3) RETURNING p",
                       {P(who.n1), P(who.n2), P(who.n3)});
      return r.Int(0, 0);
    });
  }

  std::optional<Installation> FindPlayer(int32_t player) override {
    return WithConnection([&](Connection& c) -> std::optional<Installation> {
      Result r = c.Run("SELECT n1, n2, n3 FROM players WHERE p = $1", {P(player)});
      if (r.Rows() == 0) return std::nullopt;
      return Installation{r.Int(0, 0), r.Int(0, 1), r.Int(0, 2)};
    });
  }

  ScoreResult PostScore(int32_t player, int32_t month, int32_t score, const FolderBytes& folder,
                        int32_t date) override {
    return WithConnection([&](Connection& c) {
      // Stands outside the try, since there is nothing to roll back when it fails.
      c.Exec("BEGIN");
      try {
        ScoreResult result;
        const Param folderParam{std::string(folder.begin(), folder.end()), true};
        // A first post inserts, a later one replaces the row if it is strictly higher. With 800 on
        // record, posting 800 or 700 leaves the score, folder, seq and date alone, so repeating a
        // score does not change its order among ties. A number is drawn from score_seq even then;
        // the gaps do not matter because seq serves for order alone.
        c.Run(
            "INSERT INTO scores (p, ym, score, folder, seq, posted) "
            "VALUES ($1, $2, $3, $4, nextval('score_seq'), $5) "
            "ON CONFLICT (p, ym) DO UPDATE SET score = EXCLUDED.score, "
            "folder = EXCLUDED.folder, seq = EXCLUDED.seq, posted = EXCLUDED.posted "
            "WHERE scores.score < EXCLUDED.score",
            {P(player), P(month), P(score), folderParam, P(date)});
        {
          // Reads back what now stands, which may be an older and better score with its own
          // folder. Binary format brings the folder as raw bytes.
          Result r = c.Run("SELECT score, folder FROM scores WHERE p = $1 AND ym = $2",
                           {P(player), P(month)}, true);
          if (r.Rows() == 0) throw StoreError("score not on record");
          result.best = BigEndianInt(r.Bytes(0, 0));
          const std::string f = r.Bytes(0, 1);
          std::copy_n(f.begin(), std::min(f.size(), result.folder.size()), result.folder.begin());
        }
        {
          Result r = c.Run("SELECT count(*)::int FROM scores WHERE ym = $1 AND score > $2",
                           {P(month), P(result.best)});
          // Equal scores share a place: with 900, 800 and 800 on record, one score is higher than
          // 800, so both are in place 2.
          result.place = r.Int(0, 0) + 1;
        }
        result.topTen = ReadTopTen(c, month);
        c.Exec("COMMIT");
        return result;
      } catch (...) {
        try {
          // Without this the connection would go back to the pool inside a failed transaction and
          // refuse its next statements. A failure of the rollback itself is dropped so that the
          // first error is the one reported.
          c.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
      }
    });
  }

  std::vector<RankRow> TopTen(int32_t month) override {
    return WithConnection([&](Connection& c) { return ReadTopTen(c, month); });
  }

  bool HasScores(int32_t month) override {
    return WithConnection([&](Connection& c) {
      return c.Run("SELECT 1 FROM scores WHERE ym = $1 LIMIT 1", {P(month)}).Rows() > 0;
    });
  }

  std::optional<FolderBytes> Folder(int32_t player, int32_t month) override {
    return WithConnection([&](Connection& c) -> std::optional<FolderBytes> {
      Result r =
          c.Run("SELECT folder FROM scores WHERE p = $1 AND ym = $2", {P(player), P(month)}, true);
      if (r.Rows() == 0) return std::nullopt;
      // Zeroed first, so a stored value shorter than the array is padded with zeros; a longer one
      // is cut.
      FolderBytes folder{};
      const std::string f = r.Bytes(0, 0);
      std::copy_n(f.begin(), std::min(f.size(), folder.size()), folder.begin());
      return folder;
    });
  }

  bool SetName(int32_t player, const std::string& sjisName) override {
    return WithConnection([&](Connection& c) {
      // RETURNING yields a row for the updated player, so no row means there is no such player.
      Result r = c.Run("UPDATE players SET name = $1 WHERE p = $2 RETURNING p",
                       {Param{sjisName, true}, P(player)});
      return r.Rows() > 0;
    });
  }

 private:
  // Takes the caller's connection because PostScore needs it inside its transaction; borrowing a
  // second one there could wait forever once the pool is empty. Among equal scores the lower seq,
  // the earlier record, comes first.
  static std::vector<RankRow> ReadTopTen(Connection& c, int32_t month) {
    Result r = c.Run(
        "SELECT s.p, s.score, pl.name, s.posted FROM scores s JOIN players pl ON pl.p = s.p "
        "WHERE s.ym = $1 ORDER BY s.score DESC, s.seq LIMIT 10",
        {P(month)}, true);
    std::vector<RankRow> rows;
    for (int i = 0; i < r.Rows(); ++i) {
      const int32_t p = BigEndianInt(r.Bytes(i, 0));
      rows.push_back({p, BigEndianInt(r.Bytes(i, 1)),
                      r.IsNull(i, 2) ? DefaultName(p) : r.Bytes(i, 2),
                      BigEndianInt(r.Bytes(i, 3))});
    }
    return rows;
  }

  // Runs `work` on an idle connection; a connection that broke is replaced afterwards.
  template <class F>
  std::invoke_result_t<F, Connection&> WithConnection(F work) {
    std::unique_ptr<Connection> c;
    {
      std::unique_lock lock(mutex_);
      // Waits without a time limit, so work must not call WithConnection again.
      ready_.wait(lock, [&] { return !idle_.empty(); });
      c = std::move(idle_.back());
      idle_.pop_back();
    }
    // Its destructor gives the connection back whether work returns or throws. It must be declared
    // after c, which it refers to, because locals are destroyed in reverse order. Reconnecting
    // happens before the mutex is taken, so other threads need not wait for it.
    struct Return {
      PostgresStore* self;
      std::unique_ptr<Connection>& c;
      ~Return() {
        if (c->Broken()) {
          try {
            c = std::make_unique<Connection>(self->url_);
          } catch (...) {
            // Keep the broken one; its next use fails and tries again.
          }
        }
        std::lock_guard lock(self->mutex_);
        self->idle_.push_back(std::move(c));
        self->ready_.notify_one();
      }
    } giveBack{this, c};
    return work(*c);
  }

  std::string url_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<RankStore> OpenPostgresStore(const std::string& url, int connections) {
  // With no connection at all, the first call would wait forever.
  return std::make_unique<PostgresStore>(url, std::max(1, connections));
}

std::unique_ptr<RankStore> OpenStore(const std::string& url, int connections) {
  // The prefix is 7 characters long and the rest is the path. The connection count has no meaning
  // for this back end.
  if (url.rfind("sqlite:", 0) == 0) return OpenSqliteStore(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(url, connections);
  throw StoreError("unknown database URL (expected sqlite:PATH or postgresql://...): " + url);
}

std::string DefaultName(int32_t player) {
  // Shown for players without a stored name, in the same 12 bytes: player 42 is Navi42, and
  // numbers of more than eight digits lose their last ones.
  return fmt::format("Navi{}", player).substr(0, 12);
}

}  // namespace rankd
