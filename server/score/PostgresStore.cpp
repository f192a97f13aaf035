// The store in PostgreSQL, shared by any number of server processes: a small pool of connections,
// prepared statements, and a reconnect when a connection breaks (the database restarted).
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>

#include "Store.h"

namespace score {
namespace {

// The primary key (day, id) is what keeps one entry per device and day, and the index follows the
// order of the table query. IF NOT EXISTS lets each start run this again without touching stored
// rows.
const char* kPostgresSchema = R"(
CREATE TABLE IF NOT EXISTS challenges (day TEXT PRIMARY KEY, song INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS entries (
  day TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL, sub TEXT NOT NULL,
  score INTEGER NOT NULL, reached TIMESTAMPTZ NOT NULL, PRIMARY KEY (day, id));
CREATE INDEX IF NOT EXISTS entries_rank ON entries (day, score DESC, reached);
)";

// Prepared statements belong to one connection, so Run calls this for each connection it opens.
void Prepare(pqxx::connection& c) {
    c.prepare("set_challenge",
              "INSERT INTO challenges (day, song) VALUES ($1, $2) ON CONFLICT (day) DO UPDATE SET song = "
              "excluded.song");
    // Days written YYYY-MM-DD sort as text in date order. With challenges on 2024-05-01 and
    // 2024-05-04, asking for 2024-05-03 gives the one of 2024-05-01.
    c.prepare("challenge_on", "SELECT day, song FROM challenges WHERE day <= $1 ORDER BY day DESC LIMIT 1");
    c.prepare("challenges", "SELECT day, song FROM challenges ORDER BY day");
    // A conflict becomes an update only when the new score is higher; otherwise nothing changes,
    // name and motto included, and no row returns. xmax is 0 for a freshly inserted row, which
    // tells an insert from an update. With 500 stored, a post of 500 returns no row and 501
    // returns added = false.
    c.prepare(
        "upsert",
        "INSERT INTO entries (day, id, name, sub, score, reached) VALUES ($1, $2, $3, $4, $5, "
        "clock_timestamp()) "
        "ON CONFLICT (day, id) DO UPDATE SET name = excluded.name, sub = excluded.sub, score = "
        "excluded.score, "
        "reached = excluded.reached WHERE excluded.score > entries.score RETURNING (xmax = 0) AS added");
    // Equal scores rank by who reached theirs first; id settles what is left, so the order is
    // stable.
    c.prepare(
        "table",
        "SELECT id, name, sub, score FROM entries WHERE day = $1 ORDER BY score DESC, reached, id LIMIT $2");
    c.prepare("remove", "DELETE FROM entries WHERE day = $1 AND id = $2");
}

class PostgresStore : public Store {
public:
    // The pool starts as empty slots; Run opens a connection when it is handed none.
    PostgresStore(std::string url, int connections)
        : url_(std::move(url)), pool_(static_cast<size_t>(connections)) {}

    Result<bool> SetChallenge(const Challenge& c) override {
        return Run<bool>([&](pqxx::work& w) {
            w.exec_prepared("set_challenge", c.day, c.song);
            return true;
        });
    }

    Result<std::optional<Challenge>> ChallengeOn(const std::string& day) override {
        return Run<std::optional<Challenge>>([&](pqxx::work& w) -> std::optional<Challenge> {
            pqxx::result r = w.exec_prepared("challenge_on", day);
            // No challenge yet is a successful answer with an empty optional, not an error.
            if (r.empty()) return std::nullopt;
            return Challenge{r[0][0].as<std::string>(), r[0][1].as<int32_t>()};
        });
    }

    Result<std::vector<Challenge>> Challenges() override {
        return Run<std::vector<Challenge>>([&](pqxx::work& w) {
            std::vector<Challenge> out;
            for (const auto& row : w.exec_prepared("challenges"))
                out.push_back({row[0].as<std::string>(), row[1].as<int32_t>()});
            return out;
        });
    }

    Result<Upserted> Upsert(const std::string& day, const Entry& e) override {
        return Run<Upserted>([&](pqxx::work& w) {
            pqxx::result r = w.exec_prepared("upsert", day, e.id, e.name, e.sub, e.score);
            if (r.empty()) return Upserted::Kept;
            return r[0][0].as<bool>() ? Upserted::Added : Upserted::Improved;
        });
    }

    Result<std::vector<Entry>> Table(const std::string& day, int limit) override {
        return Run<std::vector<Entry>>([&](pqxx::work& w) {
            std::vector<Entry> out;
            for (const auto& row : w.exec_prepared("table", day, limit))
                out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                               row[3].as<int32_t>()});
            return out;
        });
    }

    Result<bool> Remove(const std::string& day, const std::string& id) override {
        // False without an error means there was no such entry.
        return Run<bool>(
            [&](pqxx::work& w) { return w.exec_prepared("remove", day, id).affected_rows() > 0; });
    }

    Result<bool> Ping() override {
        return Run<bool>([&](pqxx::work& w) {
            w.exec("SELECT 1");
            return true;
        });
    }

    // Uses a connection of its own, outside the pool. Returns the error text, or an empty string
    // on success.
    std::string SetUp() {
        try {
            pqxx::connection c{url_};
            pqxx::work w{c};
            w.exec(kPostgresSchema);
            w.commit();
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

private:
    // One transaction on a pooled connection; a broken connection is dropped and opened again
    // next time.
    template <class T, class F>
    Result<T> Run(F&& body) {
        std::unique_ptr<pqxx::connection> c = Take();
        Result<T> out;
        try {
            if (!c || !c->is_open()) {
                c = std::make_unique<pqxx::connection>(url_);
                Prepare(*c);
            }
            // If the body or the commit throws, w is destroyed uncommitted and the transaction
            // rolls back.
            pqxx::work w{*c};
            out.value = body(w);
            w.commit();
        } catch (const pqxx::broken_connection& e) {
            // This call fails without a retry; Give then leaves the slot empty, and a later Run
            // opens a new connection.
            c.reset();
            out.error = std::string("database connection lost: ") + e.what();
        } catch (const std::exception& e) {
            // Other errors, such as a failed statement, can leave the connection usable, so it is
            // dropped only when closed.
            if (c && !c->is_open()) c.reset();
            out.error = e.what();
        }
        // Runs after success and failure alike: without it taken_ would stay raised and Take would
        // in time block for good.
        Give(std::move(c));
        return out;
    }

    std::unique_ptr<pqxx::connection> Take() {
        std::unique_lock<std::mutex> guard(lock_);
        // taken_ counts borrowers, whether or not they got an open connection, so at most
        // pool_.size() calls to Run use the database at once.
        free_.wait(guard, [this] { return taken_ < pool_.size(); });
        ++taken_;
        for (auto& slot : pool_)
            if (slot) return std::move(slot);
        return nullptr;
    }
    void Give(std::unique_ptr<pqxx::connection> c) {
        std::lock_guard<std::mutex> guard(lock_);
        // Borrowers never outnumber slots and each took its connection out of one, so an empty
        // slot is there to fill.
        for (auto& slot : pool_)
            if (!slot) {
                slot = std::move(c);
                break;
            }
        --taken_;
        free_.notify_one();
    }

    std::string url_;
    std::mutex lock_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<pqxx::connection>> pool_;  // idle connections (empty slots: none yet)
    size_t taken_ = 0;
};

}  // namespace

Result<std::unique_ptr<Store>> OpenPostgresStore(const std::string& url, int connections) {
    // At least one slot is needed, since Take would wait forever on an empty pool.
    auto store = std::make_unique<PostgresStore>(url, connections < 1 ? 1 : connections);
    if (std::string why = store->SetUp(); !why.empty()) return {{}, "cannot open the database: " + why};
    return {std::unique_ptr<Store>(std::move(store)), {}};
}

}  // namespace score
