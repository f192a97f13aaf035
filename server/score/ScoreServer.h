#pragma once
// The score server's HTTP side: GET /challengelist answers the current challenge's table from a
// cache (reads never wait on the database), POST /addme checks and stores one entry and rebuilds
// the cache, GET /health says whether the database answers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RateLimiter.h"
#include "Store.h"
#include "Validate.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace score {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8090;  // 0: any free port
    Limits limits;
    int tableSize = 100;               // entries in the published table
    double devicePostsPerMinute = 30;  // rate limit per device id ...
    double deviceBurst = 10;
    double addressPostsPerMinute = 1200;  // ... and per client address
    double addressBurst = 200;
    std::vector<int32_t> rotation;            // songs rotated by day when no challenge is set for today
    std::vector<std::string> allowedOrigins;  // browser origins answered with CORS headers ("*": any)
    int refreshMilliseconds = 1000;           // the cache is also rebuilt this often (other processes' posts)
    int workerThreads = 96;                   // one per open connection: kept-alive clients hold theirs
    bool logRequests = false;                 // a line per accepted request, not only refusals
    std::function<std::string()> today;       // the current day, YYYY-MM-DD (UTC by default)
};

std::string TodayUtc();
// One structured log line on stderr: {"time":...,"level":...,"msg":..., more fields}.
void LogLine(const char* level, const std::string& msg,
             const std::vector<std::pair<std::string, std::string>>& fields = {});

class ScoreServer {
public:
    ScoreServer(Store& store, ServerOptions options);
    ~ScoreServer();

    // Binds and starts serving on its own threads; false (and a log line) when the address is taken.
    bool Start();
    // Stops taking connections, finishes the requests under way, then returns.
    void Stop();
    int port() const { return port_; }

private:
    void GetChallengeList(const httplib::Request& req, httplib::Response& res);
    void PostAddMe(const httplib::Request& req, httplib::Response& res);
    void GetHealth(const httplib::Request& req, httplib::Response& res);
    bool Cors(const httplib::Request& req, httplib::Response& res) const;
    // False when the stored entry cannot appear in the table: it is full, the entry is not in it,
    // and its score does not beat the lowest (an equal score ranks after, being reached later).
    bool ChangesTable(const Entry& entry);

    // Reads the current challenge and its table into the cache; false when the database failed.
    // With `needed`, nothing is done when a rebuild since post number `needed` has already run.
    bool Rebuild(uint64_t needed = 0);
    void RefreshLoop();

    Store& store_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::thread serving_, refreshing_;
    int port_ = 0;
    RateLimiter byDevice_, byAddress_;

    std::mutex cacheLock_;
    std::string cachedDay_;   // empty: no challenge
    std::string cachedBody_;  // the ChallengeData JSON text
    bool cacheReady_ = false;
    // What decides whether a post can change the published table: its size, its lowest score and
    // who is in it.
    size_t cachedCount_ = 0;
    int32_t cachedLowest_ = 0;
    std::vector<std::string> cachedIds_;
    std::mutex rebuildLock_;  // one rebuild at a time; posts waiting behind it share the next
    std::atomic<uint64_t> posted_{0}, built_{0};

    std::mutex stopLock_;
    std::condition_variable stopping_;
    bool stop_ = false;
};

}  // namespace score
