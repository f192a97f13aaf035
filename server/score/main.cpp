// tiles-score-server: the challenge score server and its operator commands.
#include <pthread.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "ScoreServer.h"
#include "platform/serial/Json.h"

using namespace score;

namespace {

// Returns the exit code, so callers can write "return Fail(...)".
int Fail(const std::string& why) {
    std::fprintf(stderr, "error: %s\n", why.c_str());
    return 2;
}

// Returns null and fills why on failure; why is untouched on success.
std::unique_ptr<Store> Open(const std::string& db, std::string& why) {
    auto store = OpenStore(db);
    if (!store.ok()) {
        why = store.error;
        return nullptr;
    }
    return std::move(*store.value);
}

// Runs until a stop signal arrives. The result is the exit code: 2 when the store or the challenge
// cannot be set up, 1 when the server does not start, 0 after a stop by signal.
int Serve(const std::string& db, ServerOptions options, int challengeSong, const std::string& challengeDay) {
    // Signals are taken by one thread with sigwait, so the stop runs outside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Has to happen before other threads are started, since they inherit this mask. A thread with
    // the signals unblocked could receive one and end the process without server.Stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Otherwise writing to a connection that the client has closed could end the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string why;
    auto store = Open(db, why);
    if (!store) return Fail(why);
    // The default of -1 means that the option was not given, so 0 still counts as a song id.
    if (challengeSong >= 0) {
        const std::string day = challengeDay.empty() ? TodayUtc() : challengeDay;
        if (!IsValidDay(day)) return Fail("--day must be YYYY-MM-DD");
        auto set = store->SetChallenge({day, challengeSong});
        if (!set.ok()) return Fail(set.error);
    }
    // The server is given the store by reference. The store is declared first and so is destroyed
    // after the server.
    ScoreServer server(*store, std::move(options));
    if (!server.Start()) return 1;
    std::printf("listening on %d\n", server.port());
    // Output to a pipe or file is buffered, and the thread is about to block; without the flush a
    // waiting script would not see the port.
    std::fflush(stdout);
    int signal = 0;
    // A signal that came during start-up has stayed pending because it was blocked, and is taken
    // here at once.
    sigwait(&stopSignals, &signal);
    LogLine("info", "stopping", {{"signal", std::to_string(signal)}});
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "The challenge score server: GET /challengelist, POST /addme (form field \"data\"), GET /health."};
    // No sub-command means serving; "admin" is the one alternative.
    app.require_subcommand(0, 1);
    std::string db = "scores.sqlite";
    ServerOptions options;
    int challengeSong = -1;
    std::string challengeDay;
    app.add_option("--db", db, "SQLite file, or a postgresql:// connection string")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on (0: any free port)")->capture_default_str();
    app.add_option("--bind", options.bind, "address to listen on")->capture_default_str();
    app.add_option("--challenge-song", challengeSong,
                   "set the challenge song of --day (default today, UTC) at start");
    app.add_option("--day", challengeDay, "the day for --challenge-song, YYYY-MM-DD");
    app.add_option("--rotate", options.rotation,
                   "song ids rotated by day when no challenge is set for today");
    app.add_option("--table-size", options.tableSize, "entries in the published table")
        ->capture_default_str();
    app.add_option("--max-score", options.limits.maxScore, "highest score accepted")->capture_default_str();
    app.add_option("--device-posts-per-minute", options.devicePostsPerMinute)->capture_default_str();
    app.add_option("--address-posts-per-minute", options.addressPostsPerMinute)->capture_default_str();
    app.add_option("--address-burst", options.addressBurst)->capture_default_str();
    app.add_option("--allow-origin", options.allowedOrigins,
                   "browser origin answered with CORS headers (\"*\": any)");
    app.add_flag("--log-requests", options.logRequests, "a log line for every accepted post");

    auto* admin = app.add_subcommand("admin", "operator commands on the database");
    admin->require_subcommand(1);
    // The admin sub-commands share these variables. That works because exactly one of them is
    // parsed in a run.
    std::string day, id;
    int song = 0;
    auto* setChallenge = admin->add_subcommand("set-challenge", "set the song of a challenge day");
    setChallenge->add_option("--day", day, "YYYY-MM-DD (default today, UTC)");
    setChallenge->add_option("--song", song, "song id")->required();
    auto* list = admin->add_subcommand("list", "the challenges, or one day's table with --day");
    list->add_option("--day", day);
    auto* removeEntry = admin->add_subcommand("remove-entry", "remove a device's entry from a day");
    removeEntry->add_option("--day", day)->required();
    removeEntry->add_option("--id", id)->required();
    auto* exportDay = admin->add_subcommand("export", "a day's whole table as JSON (default today)");
    exportDay->add_option("--day", day);

    // On a usage error or --help this macro prints the text and returns from main with the
    // matching exit code.
    CLI11_PARSE(app, argc, argv);
    // The options were filled through references during parsing, so they may be moved only from
    // this point on.
    if (!admin->parsed()) return Serve(db, std::move(options), challengeSong, challengeDay);

    std::string why;
    auto store = Open(db, why);
    if (!store) return Fail(why);
    // For list, an empty day has a meaning of its own: it asks for the challenges, not for a
    // table. The other commands fall back to today.
    if (day.empty() && !list->parsed()) day = TodayUtc();
    if (!day.empty() && !IsValidDay(day)) return Fail("--day must be YYYY-MM-DD");
    using platform::Json;
    if (setChallenge->parsed()) {
        auto r = store->SetChallenge({day, song});
        if (!r.ok()) return Fail(r.error);
        std::printf("challenge of %s: song %d\n", day.c_str(), song);
    } else if (removeEntry->parsed()) {
        auto r = store->Remove(day, id);
        if (!r.ok()) return Fail(r.error);
        // The store reports a missing entry as a success with the value false; here it becomes an
        // error, so a mistyped id does not look like a removal.
        if (!*r.value) return Fail("no entry of " + id + " on " + day);
        std::printf("removed %s from %s\n", id.c_str(), day.c_str());
    } else if (list->parsed() && day.empty()) {
        auto r = store->Challenges();
        if (!r.ok()) return Fail(r.error);
        for (const Challenge& c : *r.value) std::printf("%s  song %d\n", c.day.c_str(), c.song);
    } else {
        // Table() requires a limit. list shows the first 100 places, while export passes 1 << 30,
        // about a billion, to mean the whole day.
        auto r = store->Table(day, list->parsed() ? 100 : 1 << 30);
        if (!r.ok()) return Fail(r.error);
        if (list->parsed()) {
            // Places simply count the rows, so two entries with equal scores still get successive
            // numbers.
            int place = 0;
            for (const Entry& e : *r.value)
                std::printf("%3d  %8d  %s  %s  (%s)\n", ++place, e.score, e.name.c_str(), e.sub.c_str(),
                            e.id.c_str());
        } else {
            // Started as an array so that a day without entries is exported with an empty list,
            // not null.
            Json out = Json::array();
            for (const Entry& e : *r.value)
                out.push_back({{"id", e.id}, {"name", e.name}, {"sub", e.sub}, {"score", e.score}});
            std::printf("%s\n", Json{{"day", day}, {"data", out}}.dump(2).c_str());
        }
    }
    return 0;
}
