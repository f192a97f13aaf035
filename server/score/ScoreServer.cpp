/*
 * Publishes the challenge table over HTTP from a JSON text kept in memory, and takes posted scores
 * into the store. Rebuild reads the store and replaces the cached fields; it runs at start, on the
 * refresh thread, and after a post that may change the table. A post passes the address limit, the
 * parser and the device limit before it is stored. The counters posted_ and built_ let posts that
 * arrive together share one rebuild. Stop wakes the refresh thread, ends the listener and joins
 * both threads.
 */
#include "ScoreServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/serial/Json.h"

namespace score {
namespace {

using platform::Json;

std::string IsoNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // gmtime_r fills a local struct, where gmtime would share one between the threads that log.
    gmtime_r(&t, &tm);
    char text[64];
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

// Needs YYYY-MM-DD, as std::stoi throws on text without digits. timegm reads the date as UTC
// midnight, so the division is exact: 1970-01-11 gives 10.
int DaysSinceEpoch(const std::string& day) {
    std::tm tm{};
    tm.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(day.substr(8, 2));
    return static_cast<int>(timegm(&tm) / 86400);
}

void Answer(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Retry-After is sent only for a positive wait.
void Refuse(httplib::Response& res, int status, const std::string& why, int retryAfter = 0) {
    if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
    Answer(res, status, Json{{"error", why}});
}

}  // namespace

std::string TodayUtc() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

void LogLine(const char* level, const std::string& msg,
             const std::vector<std::pair<std::string, std::string>>& fields) {
    Json line{{"time", IsoNow()}, {"level", level}, {"msg", msg}};
    for (const auto& [k, v] : fields) line[k] = v;
    const std::string text = line.dump() + "\n";
    // The whole line goes out in one call, so lines from several threads do not mix.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

ScoreServer::ScoreServer(Store& store, ServerOptions options)
    : store_(store),
      options_(std::move(options)),
      byDevice_(options_.devicePostsPerMinute, options_.deviceBurst),
      byAddress_(options_.addressPostsPerMinute, options_.addressBurst) {
    // Rebuild calls today without checking it, so it must hold a function from here on.
    if (!options_.today) options_.today = TodayUtc;
}

// Destroying a std::thread that was not joined ends the program, so the threads are stopped here
// at the latest.
ScoreServer::~ScoreServer() { Stop(); }

bool ScoreServer::Start() {
    http_ = std::make_unique<httplib::Server>();
    // Form encoding can turn one byte into three characters, as a quote into %22.
    http_->set_payload_max_length(options_.limits.maxBodyBytes * 3 + 64);  // room for form encoding
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    http_->set_keep_alive_max_count(1000);
    // A kept-alive connection holds a worker while it lives, and small answers must not wait for
    // delayed acknowledgements.
    http_->set_tcp_nodelay(true);
    // The HTTP server takes ownership of the pool returned here.
    http_->new_task_queue = [n = options_.workerThreads] {
        return new httplib::ThreadPool(static_cast<size_t>(n));
    };
    http_->Get("/challengelist",
               [this](const httplib::Request& q, httplib::Response& r) { GetChallengeList(q, r); });
    http_->Post("/addme", [this](const httplib::Request& q, httplib::Response& r) { PostAddMe(q, r); });
    http_->Get("/health", [this](const httplib::Request& q, httplib::Response& r) { GetHealth(q, r); });
    // Browsers ask with OPTIONS before some cross-origin requests; 204 lets an allowed origin go
    // on, and others get 403.
    http_->Options(".*", [this](const httplib::Request& q, httplib::Response& r) {
        if (Cors(q, r)) {
            r.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            r.set_header("Access-Control-Allow-Headers", "Content-Type");
            r.status = 204;
        } else {
            r.status = 403;
        }
    });
    // Answers made by Refuse already have a body and pass through unchanged; this fills in errors
    // the HTTP library raises itself.
    http_->set_error_handler([](const httplib::Request&, httplib::Response& r) {
        if (r.body.empty())
            Answer(r, r.status,
                   Json{{"error", r.status == 413   ? "request too large"
                                  : r.status == 404 ? "no such path"
                                                    : "bad request"}});
    });

    // The port is bound before any thread starts, so a taken address fails with nothing to undo,
    // and port() gives the real number when the option is 0.
    port_ = options_.port == 0 ? http_->bind_to_any_port(options_.bind)
                               : (http_->bind_to_port(options_.bind, options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        LogLine("error", "cannot listen", {{"address", options_.bind + ":" + std::to_string(options_.port)}});
        return false;
    }
    // Filling the cache before listening lets the first request find a table. A failure is not
    // fatal, because the refresh thread tries again.
    if (!Rebuild()) LogLine("warning", "database not answering at start; the table is empty until it does");
    serving_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop before the loop runs would be missed and the loop would never end.
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    refreshing_ = std::thread([this] { RefreshLoop(); });
    LogLine("info", "listening", {{"address", options_.bind + ":" + std::to_string(port_)}});
    return true;
}

void ScoreServer::Stop() {
    {
        std::lock_guard<std::mutex> guard(stopLock_);
        // Returns at once when Start was never called or a stop has already begun.
        if (stop_ || !http_) return;
        // Set under the lock, so RefreshLoop cannot miss the change between testing stop_ and
        // going to sleep.
        stop_ = true;
    }
    stopping_.notify_all();
    http_->stop();  // the worker pool finishes the requests it has before listen returns
    if (serving_.joinable()) serving_.join();
    if (refreshing_.joinable()) refreshing_.join();
    LogLine("info", "stopped");
}

void ScoreServer::RefreshLoop() {
    std::unique_lock<std::mutex> guard(stopLock_);
    while (!stopping_.wait_for(guard, std::chrono::milliseconds(options_.refreshMilliseconds),
                               [this] { return stop_; })) {
        // The lock is released during the database work so that Stop can set its flag meanwhile;
        // the wait tests the flag before sleeping again.
        guard.unlock();
        Rebuild();
        guard.lock();
    }
}

bool ScoreServer::Rebuild(uint64_t needed) {
    // Read before the queries: a post gets its number only after it is stored, so the table read
    // below includes all posts counted here. Reading it after them could claim a post the query
    // missed.
    const uint64_t covers = posted_.load();
    std::lock_guard<std::mutex> one(rebuildLock_);
    if (needed && built_.load() >= needed) return true;  // a rebuild that began after our post ran
    const std::string today = options_.today();
    auto challenge = store_.ChallengeOn(today);
    if (!challenge.ok()) return false;
    std::optional<Challenge> current = *challenge.value;
    // The store may answer with an earlier day's challenge. With a rotation, today gets its own;
    // without one, the earlier challenge stays current.
    if ((!current || current->day != today) && !options_.rotation.empty()) {
        const size_t n = options_.rotation.size();
        // The day number picks the song, so servers with the same rotation agree: day 10 with 3
        // songs takes index 1.
        Challenge rotated{today, options_.rotation[static_cast<size_t>(DaysSinceEpoch(today)) % n]};
        if (!store_.SetChallenge(rotated).ok()) return false;
        current = rotated;
    }
    std::string body;
    std::vector<std::string> ids;
    int32_t lowest = 0;
    if (current) {
        auto table = store_.Table(current->day, options_.tableSize);
        // Each failure returns before the cache is touched, so the last good table stays
        // published.
        if (!table.ok()) return false;
        Json data = Json::array();
        for (const Entry& e : *table.value) {
            data.push_back(Json{{"id", e.id}, {"name", e.name}, {"sub", e.sub}, {"score", e.score}});
            ids.push_back(e.id);
            // Rows come highest first, so the last one leaves the lowest score.
            lowest = e.score;
        }
        body = Json{{"day", current->day}, {"song", current->song}, {"data", std::move(data)}}.dump();
    }
    // The fields change together under one lock, so no reader pairs one day with another day's
    // body. The database work is done by now and holds up no reader.
    std::lock_guard<std::mutex> guard(cacheLock_);
    cachedDay_ = current ? current->day : "";
    cachedBody_ = std::move(body);
    cachedCount_ = ids.size();
    cachedLowest_ = lowest;
    cachedIds_ = std::move(ids);
    cacheReady_ = true;
    // A rebuild that waited for the lock may carry an older count than the one before it; built_
    // must not go back.
    if (built_.load() < covers) built_ = covers;
    return true;
}

bool ScoreServer::ChangesTable(const Entry& entry) {
    std::lock_guard<std::mutex> guard(cacheLock_);
    // With a full table of 100 whose lowest score is 500, a newcomer's 501 passes and 500 does
    // not.
    if (cachedCount_ < static_cast<size_t>(options_.tableSize) || entry.score > cachedLowest_) return true;
    for (const std::string& id : cachedIds_)
        if (id == entry.id) return true;
    return false;
}

// Returns whether the origin was allowed. Only the OPTIONS handler acts on that; other requests
// are served anyway, and the browser withholds the answer from the page.
bool ScoreServer::Cors(const httplib::Request& req, httplib::Response& res) const {
    const std::string origin = req.get_header_value("Origin");
    if (origin.empty()) return false;
    for (const std::string& allowed : options_.allowedOrigins)
        if (allowed == "*" || allowed == origin) {
            res.set_header("Access-Control-Allow-Origin", allowed == "*" ? "*" : origin);
            res.set_header("Vary", "Origin");
            return true;
        }
    return false;
}

void ScoreServer::GetChallengeList(const httplib::Request& req, httplib::Response& res) {
    Cors(req, res);
    std::string body, day;
    bool ready;
    {
        std::lock_guard<std::mutex> guard(cacheLock_);
        // Copied under the lock and sent after it, so a slow client does not hold up a rebuild.
        body = cachedBody_;
        day = cachedDay_;
        ready = cacheReady_;
    }
    // Not ready means no rebuild has succeeded yet, so the client is asked to retry; ready with an
    // empty day means there is no challenge.
    if (!ready) return Refuse(res, 503, "database unavailable", 5);
    if (day.empty()) return Refuse(res, 404, "no challenge");
    res.set_content(std::move(body), "application/json");
}

void ScoreServer::GetHealth(const httplib::Request& req, httplib::Response& res) {
    Cors(req, res);
    auto ping = store_.Ping();
    if (ping.ok()) return Answer(res, 200, Json{{"status", "ok"}, {"database", "ok"}});
    Answer(res, 503, Json{{"status", "degraded"}, {"database", "down"}});
}

void ScoreServer::PostAddMe(const httplib::Request& req, httplib::Response& res) {
    Cors(req, res);
    const auto now = RateLimiter::Clock::now();
    int retry = 0;
    const auto refuse = [&](int status, const std::string& why, int retryAfter = 0) {
        LogLine("warning", "post refused",
                {{"status", std::to_string(status)}, {"why", why}, {"address", req.remote_addr}});
        Refuse(res, status, why, retryAfter);
    };
    // Checked before the body is parsed, so a flood costs little; the device limit has to wait for
    // the id inside the body.
    if (!byAddress_.Allow(req.remote_addr, now, retry))
        return refuse(429, "too many posts from this address", retry);

    std::string data;
    if (req.has_param("data")) {
        data = req.get_param_value("data");
    } else if (req.has_file("data")) {
        data = req.get_file_value("data").content;
    } else {
        return refuse(400, "missing form field data");
    }
    Parsed parsed = ParseClientInfo(data, options_.limits);
    if (!parsed.entry) return refuse(400, parsed.error);
    const Entry& entry = *parsed.entry;
    if (!byDevice_.Allow(entry.id, now, retry)) return refuse(429, "too many posts from this device", retry);

    std::string day;
    {
        std::lock_guard<std::mutex> guard(cacheLock_);
        day = cachedDay_;
    }
    // Either no rebuild has succeeded or there was no challenge, so look once more before
    // refusing.
    if (day.empty()) {
        if (!Rebuild()) return refuse(503, "database unavailable", 5);
        std::lock_guard<std::mutex> guard(cacheLock_);
        day = cachedDay_;
    }
    if (day.empty()) return refuse(404, "no challenge");

    auto stored = store_.Upsert(day, entry);
    if (!stored.ok()) {
        LogLine("error", "database write failed", {{"why", stored.error}});
        return refuse(503, "database unavailable", 5);
    }
    // Numbered only after the write succeeded, which Rebuild relies on when it counts the posts it
    // covers.
    const uint64_t mine = ++posted_;
    // The result is ignored: the entry is already stored, and the refresh thread will publish it
    // if this rebuild fails.
    if (*stored.value != Upserted::Kept && ChangesTable(entry)) Rebuild(mine);
    const char* what = *stored.value == Upserted::Added      ? "added"
                       : *stored.value == Upserted::Improved ? "improved"
                                                             : "kept";
    if (options_.logRequests)
        LogLine("info", "post", {{"day", day}, {"stored", what}, {"score", std::to_string(entry.score)}});
    Answer(res, 200, Json{{"ok", true}, {"stored", what}});
}

}  // namespace score
