// `tiles catalogue`: loads the song catalogue the way start-up does (remote configuration first,
// then the download with its fallbacks) and prints what the game would show.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/AppOptions.h"
#include "content/MainThread.h"
#include "content/RemoteConfigService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/serial/Json.h"
#include "platform/services/RestRemoteConfig.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"

namespace {

struct CatalogueOptions {
    // Empty keeps the URL from the configuration; anything else has to pass IsSupportedUrl before
    // RunCatalogue touches files or the network.
    std::string songUrl;
    bool json = false;
};

constexpr float kConfigWait = 5;  // as start-up waits for the fetch
constexpr float kLoadLimit = 30;  // the download gives up after 5 s; this only guards the tool

bool IsSupportedUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "file://"})
        if (url.rfind(scheme, 0) == 0 && url.size() > std::string(scheme).size()) return true;
    return false;
}

// One step of the engine for the two wait loops in RunCatalogue. No window paces the frames here,
// so the 16 ms sleep keeps the loop from spinning; the 5 s configuration wait then takes about 312
// frames at most.
void Frame(platform::Engine& engine) {
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

// The comma goes in front of an item once there is text before it, so {"a", "b"} gives "a,b" and
// an empty list gives "".
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ",") + s;
    return out;
}

// Both forms walk the same list of locations. They differ on a location that has no song list: the
// JSON leaves it out, the text shows it as "(no tab)". A list that exists but holds no songs is
// kept in both, as [] and as "(empty)".
void Print(const SongCatalogue& catalogue, const std::string& songUrl, bool json) {
    const auto locations = catalogue.GetAllLocationSong();
    if (json) {
        platform::Json out = platform::Json::object();
        out["source"] = SongCatalogue::ToString(catalogue.source());
        out["songs"] = platform::ToJson(catalogue.songs);
        platform::Json byLocation = platform::Json::object();
        for (const auto& location : locations) {
            const auto* list = catalogue.GetSongDataWithLocation(location);
            // A null list means the location has no tab, which must stay distinct from the empty
            // array written for a tab without songs.
            if (!list) continue;
            platform::Json ids = platform::Json::array();
            for (const auto& song : *list) ids.push_back(song.id);
            byLocation[location] = ids;
        }
        out["locations"] = byLocation;
        std::printf("%s\n", out.dump(2).c_str());
        return;
    }
    std::printf("source: %s (catalogue URL %s)\n", SongCatalogue::ToString(catalogue.source()),
                songUrl.c_str());
    std::printf("songs: %zu\n", catalogue.songs.size());
    for (const auto& s : catalogue.songs) {
        // An empty typeData prints as free, and the value is added only for "diamond": typeValue
        // 50 gives [diamond x50]. The strings built inside the arguments live until the printf
        // call ends, so their c_str() pointers hold for the call but must not be stored.
        std::printf("  %6d  %s - %s  [%s%s]  %s\n", s.id, s.songName.get().c_str(), s.author.get().c_str(),
                    s.typeData.get().empty() ? "free" : s.typeData.get().c_str(),
                    s.typeData.get() == "diamond" ? (" x" + std::to_string(s.typeValue)).c_str() : "",
                    Join(s.location.get()).c_str());
        if (!s.urlMidiFile.get().empty()) std::printf("          MIDI %s\n", s.urlMidiFile.get().c_str());
        if (!s.urlSongFile.get().empty()) std::printf("          MP3  %s\n", s.urlSongFile.get().c_str());
    }
    std::printf("locations:\n");
    for (const auto& location : locations) {
        const auto* list = catalogue.GetSongDataWithLocation(location);
        std::string ids;
        if (list)
            for (const auto& song : *list) ids += (ids.empty() ? "" : " ") + std::to_string(song.id);
        std::printf("  %s: %s\n", location.c_str(),
                    list ? (ids.empty() ? "(empty)" : ids.c_str()) : "(no tab)");
    }
}

// Runs in a fixed order: check the URL, set up the backend, wait for the configuration, put the
// URL override in place, load the songs, print. A bad URL ends it before anything is created.
void RunCatalogue(const CatalogueOptions& options) {
    if (!options.songUrl.empty() && !IsSupportedUrl(options.songUrl)) {
        std::fprintf(stderr, "tiles catalogue: --song-url must be an http://, https:// or file:// URL: %s\n",
                     options.songUrl.c_str());
        throw CLI::RuntimeError(kExitBadInput);
    }

    // Killed catalogue stores of earlier runs leave large temp files in the data folder.
    platform::File::RemoveStaleTempFiles(platform::Storage::DataDir());
    platform::RestRemoteConfig remote(platform::RestRemoteConfig::SettingsFromEnvironment());
    // The current backend is a plain pointer to the local above, so it has to be cleared before
    // that local goes out of scope. The time-out path and the normal end each do this.
    platform::RemoteConfigBackend::SetCurrent(&remote);
    {
        // The real clock makes frame times follow actual time, which both limits below depend on:
        // network answers arrive in real time, however many frames run.
        platform::Engine engine(std::make_unique<platform::RealClock>());
        platform::CurlTransport::Install(engine);
        platform::Node* node = platform::Node::Create("services");
        node->AddComponent<gc::MainThread>();
        auto* config = node->AddComponent<RemoteConfigService>();
        auto* services = node->AddComponent<GameServices>();

        // Remote configuration first, at most 5 s of frame time; not at all offline, when no
        // configuration service is set up (no fetch runs) or once no fetched values can come.
        float waited = 0;
        const bool fetching = platform::Http::IsInternetReachable() &&
                              remote.CheckDependencies() == platform::DependencyStatus::Available;
        // The wait ends at the first of three events: values are in, no values can come, or the
        // limit is reached. If fetching is false it never starts, and waited stays 0, so no
        // time-out is logged.
        while (fetching && waited < kConfigWait && !config->initCompleted && !config->fetchUnavailable) {
            Frame(engine);
            waited += platform::Time::deltaTime;
        }
        if (waited >= kConfigWait) platform::Log::Debug("-----> Fetch Firebase Remote config time out!");
        // Set after the wait, so that a URL fetched during the wait does not replace the one from
        // the command line, and before ApplySongData starts the load.
        if (!options.songUrl.empty()) config->remoteConfig.songUrl = options.songUrl;

        bool done = false;
        // If the callback fires before this call returns, done is already true and the loop below
        // runs no frame.
        services->ApplySongData([&] { done = true; });
        float elapsed = 0;
        while (!done && elapsed < kLoadLimit) {
            Frame(engine);
            elapsed += platform::Time::unscaledDeltaTime;
        }
        // Bad input exits with kExitBadInput, but a load that takes too long exits with 1. The
        // backend is cleared by hand because the throw skips the clearing at the end of the
        // function.
        if (!done) {
            std::fprintf(stderr, "tiles catalogue: the catalogue did not load within %.0f s\n", kLoadLimit);
            platform::RemoteConfigBackend::SetCurrent(nullptr);
            throw CLI::RuntimeError(1);
        }
        // Printed inside the block, while the engine and the components that hold the catalogue
        // and the URL still exist.
        Print(services->catalogue, config->remoteConfig.songUrl, options.json);
    }
    platform::RemoteConfigBackend::SetCurrent(nullptr);
}

}  // namespace

// CLI11 writes the parsed values straight into the options object, after this function has
// returned. The callback's copy of the shared pointer keeps that object alive until then.
void AddCatalogueCommand(CLI::App& app) {
    auto options = std::make_shared<CatalogueOptions>();
    CLI::App* cmd = app.add_subcommand(
        "catalogue",
        "Load the song catalogue as the game does at start-up (remote configuration, then the download, "
        "else the stored or built-in copy) and print the songs and their tabs. A successful download "
        "replaces the stored copy in the data directory, as in the game.");
    cmd->add_option("--song-url", options->songUrl, "Catalogue URL to load instead of the configured one");
    cmd->add_flag("--json", options->json,
                  "Print one JSON object: {\"source\",\"songs\",\"locations\":{name:[ids]}}");
    cmd->callback([options] { RunCatalogue(*options); });
}
