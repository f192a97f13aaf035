#pragma once
// Where challenges and entries are kept: SQLite in one file, or PostgreSQL shared by several server
// processes. Every call is one transaction; a failure (the database is gone) comes back as an error
// text, never as an exception.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entry.h"

namespace score {

struct StoreError {
    std::string what;
};

template <class T>
struct Result {
    std::optional<T> value;
    std::string error;  // set when there is no value
    bool ok() const { return value.has_value(); }
};

enum class Upserted { Added, Improved, Kept };

class Store {
public:
    virtual ~Store() = default;

    virtual Result<bool> SetChallenge(const Challenge& challenge) = 0;
    // The challenge of `day`, or the latest one before it; none when there is none.
    virtual Result<std::optional<Challenge>> ChallengeOn(const std::string& day) = 0;
    virtual Result<std::vector<Challenge>> Challenges() = 0;
    // Keeps the best entry per device and day: a higher score replaces the entry (name and motto
    // too), an equal or lower one changes nothing, so ties rank by who reached the score first.
    virtual Result<Upserted> Upsert(const std::string& day, const Entry& entry) = 0;
    // Entries of the day by score, highest first, ties by first reach; at most `limit`.
    virtual Result<std::vector<Entry>> Table(const std::string& day, int limit) = 0;
    virtual Result<bool> Remove(const std::string& day, const std::string& id) = 0;
    virtual Result<bool> Ping() = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is an SQLite file path.
Result<std::unique_ptr<Store>> OpenStore(const std::string& where);
Result<std::unique_ptr<Store>> OpenSqliteStore(const std::string& path);
Result<std::unique_ptr<Store>> OpenPostgresStore(const std::string& url, int connections);

}  // namespace score
