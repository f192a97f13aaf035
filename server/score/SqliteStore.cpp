// The store in one SQLite file: write-ahead log, one connection behind a lock, prepared statements.
#include <sqlite3.h>

#include <chrono>
#include <mutex>

#include "Store.h"

namespace score {
namespace {

// Days are stored as text of the form YYYY-MM-DD, so comparing them as text is comparing them by
// date. The key (day, id) allows one entry per device and day, which the upsert relies on for its
// conflict, and the index follows the order in which Table() reads. Every CREATE has IF NOT EXISTS
// because the whole script runs at each opening.
const char* kSqliteSchema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS challenges (day TEXT PRIMARY KEY, song INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS entries (
  day TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL, sub TEXT NOT NULL,
  score INTEGER NOT NULL, reached INTEGER NOT NULL, PRIMARY KEY (day, id));
CREATE INDEX IF NOT EXISTS entries_rank ON entries (day, score DESC, reached);
)";

// Owns one prepared statement for the life of the store. It cannot be copied, since two owners
// would finalize the same handle twice.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves stmt_ null, which operator bool reports and ready() collects.
        // The -1 makes SQLite read the text up to its terminating zero.
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }

    // Binds the arguments in order and leaves the statement ready to step.
    template <class... Args>
    sqlite3_stmt* Bind(const Args&... args) {
        // The reset must come first: SQLite refuses to bind to a statement that has been stepped
        // and not reset. It also drops whatever row the previous caller left the statement on.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // SQLite numbers parameters from 1, hence ++i before use. The comma fold runs left to
        // right, so the first argument becomes ?1.
        int i = 0;
        (BindOne(++i, args), ...);
        return stmt_;
    }

private:
    void BindOne(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call.
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void BindOne(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void BindOne(int i, int32_t v) { sqlite3_bind_int64(stmt_, i, v); }
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Text(sqlite3_stmt* s, int col) {
    // The text is fetched before its byte count, so that sqlite3_column_bytes measures the UTF-8
    // form. A NULL column becomes an empty string.
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(s, col)))
             : "";
}

// Each method that uses the database holds lock_ from binding to reading the last column or error,
// because the statements, the change count and the error text belong to the shared connection.
class SqliteStore : public Store {
public:
    explicit SqliteStore(sqlite3* db)
        : db_(db),
          setChallenge_(db,
                        "INSERT INTO challenges (day, song) VALUES (?1, ?2) "
                        "ON CONFLICT (day) DO UPDATE SET song = excluded.song"),
          challengeOn_(db, "SELECT day, song FROM challenges WHERE day <= ?1 ORDER BY day DESC LIMIT 1"),
          challenges_(db, "SELECT day, song FROM challenges ORDER BY day"),
          find_(db, "SELECT score FROM entries WHERE day = ?1 AND id = ?2"),
          upsert_(db,
                  "INSERT INTO entries (day, id, name, sub, score, reached) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                  "ON CONFLICT (day, id) DO UPDATE SET name = excluded.name, sub = excluded.sub, "
                  "score = excluded.score, reached = excluded.reached WHERE excluded.score > entries.score"),
          table_(db,
                 "SELECT id, name, sub, score FROM entries WHERE day = ?1 "
                 "ORDER BY score DESC, reached, id LIMIT ?2"),
          remove_(db, "DELETE FROM entries WHERE day = ?1 AND id = ?2") {}
    // This body runs before the Statement members are destroyed. sqlite3_close_v2 accepts that:
    // the connection lingers until the last statement is finalized.
    ~SqliteStore() override { sqlite3_close_v2(db_); }

    bool ready() const {
        return setChallenge_ && challengeOn_ && challenges_ && find_ && upsert_ && table_ && remove_;
    }
    // Describes the most recent call on the connection, so it has to be read before another call
    // is made.
    std::string error() const { return sqlite3_errmsg(db_); }

    Result<bool> SetChallenge(const Challenge& c) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (sqlite3_step(setChallenge_.Bind(c.day, c.song)) != SQLITE_DONE) return {{}, error()};
        return {true, {}};
    }

    Result<std::optional<Challenge>> ChallengeOn(const std::string& day) override {
        std::lock_guard<std::mutex> guard(lock_);
        sqlite3_stmt* s = challengeOn_.Bind(day);
        const int rc = sqlite3_step(s);
        // Success without a challenge: the outer optional holds a value, the inner one is empty.
        // The {{}, error()} below leaves the outer one empty, which is what ok() tests.
        if (rc == SQLITE_DONE) return {std::optional<Challenge>{}, {}};
        if (rc != SQLITE_ROW) return {{}, error()};
        return {Challenge{Text(s, 0), static_cast<int32_t>(sqlite3_column_int64(s, 1))}, {}};
    }

    Result<std::vector<Challenge>> Challenges() override {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Challenge> out;
        sqlite3_stmt* s = challenges_.Bind();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.push_back({Text(s, 0), static_cast<int32_t>(sqlite3_column_int64(s, 1))});
        // The loop also ends on an error, in which case the rows read so far are dropped instead
        // of being passed off as the whole list.
        if (rc != SQLITE_DONE) return {{}, error()};
        return {std::move(out), {}};
    }

    Result<Upserted> Upsert(const std::string& day, const Entry& e) override {
        // One connection behind the lock: the look-up and the write see the same state, and the
        // write is its own transaction.
        std::lock_guard<std::mutex> guard(lock_);
        sqlite3_stmt* f = find_.Bind(day, e.id);
        const int rc = sqlite3_step(f);
        const bool existed = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return {{}, error()};
        // Ends the look-up's read before the write starts. Upgrading an open read would fail as
        // busy if another connection had written since.
        sqlite3_reset(f);
        if (sqlite3_step(upsert_.Bind(day, e.id, e.name, e.sub, e.score, NextReach())) != SQLITE_DONE)
            return {{}, error()};
        // Zero when the WHERE clause turned the update down. With 500 stored, a post of 500
        // changes no row and gives Kept, while 501 gives Improved; without an earlier row the
        // result is Added.
        const bool changed = sqlite3_changes(db_) > 0;
        return {!existed ? Upserted::Added : changed ? Upserted::Improved : Upserted::Kept, {}};
    }

    Result<std::vector<Entry>> Table(const std::string& day, int limit) override {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Entry> out;
        // Ties in score go to the smaller reach time, then to the id, so the order is the same on
        // each call.
        sqlite3_stmt* s = table_.Bind(day, static_cast<int64_t>(limit));
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.push_back(
                {Text(s, 0), Text(s, 1), Text(s, 2), static_cast<int32_t>(sqlite3_column_int64(s, 3))});
        if (rc != SQLITE_DONE) return {{}, error()};
        return {std::move(out), {}};
    }

    Result<bool> Remove(const std::string& day, const std::string& id) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (sqlite3_step(remove_.Bind(day, id)) != SQLITE_DONE) return {{}, error()};
        // Removing an entry that does not exist is a success with the value false, not an error.
        return {sqlite3_changes(db_) > 0, {}};
    }

    // Answers without a query and without waiting for the lock.
    Result<bool> Ping() override { return {true, {}}; }

private:
    // Microseconds since 1970, strictly increasing within the process.
    int64_t NextReach() {
        using namespace std::chrono;
        const int64_t now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        // If the clock stands still or is set back, the last value plus one is used: after 1000, a
        // clock reading of 990 gives 1001. The caller must hold lock_, which guards lastReach_.
        lastReach_ = std::max(now, lastReach_ + 1);
        return lastReach_;
    }

    sqlite3* db_;
    std::mutex lock_;
    Statement setChallenge_, challengeOn_, challenges_, find_, upsert_, table_, remove_;
    int64_t lastReach_ = 0;
};

}  // namespace

Result<std::unique_ptr<Store>> OpenSqliteStore(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, to carry the message, and
        // it must still be closed. It is null only when memory ran out, and closing null does
        // nothing.
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return {{}, "cannot open " + path + ": " + why};
    }
    // Waits up to five seconds for a lock held by another connection, such as an admin command run
    // beside the server. It is set before the schema, which may need the lock too.
    sqlite3_busy_timeout(db, 5000);
    char* err = nullptr;
    if (sqlite3_exec(db, kSqliteSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : "schema";
        sqlite3_free(err);
        sqlite3_close_v2(db);
        return {{}, "cannot set up " + path + ": " + why};
    }
    // From here the store owns db, so the early return below closes it through the destructor.
    auto store = std::make_unique<SqliteStore>(db);
    if (!store->ready()) return {{}, "cannot prepare statements: " + store->error()};
    return {std::unique_ptr<Store>(std::move(store)), {}};
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test; a
// path with the scheme further in is still opened as a file.
Result<std::unique_ptr<Store>> OpenStore(const std::string& where) {
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return OpenPostgresStore(where, 16);
    return OpenSqliteStore(where);
}

}  // namespace score
