// The browser build's host: mounts the stored data, opens the canvas, installs what the game talks
// to that has a browser path, and runs the booted game from the browser's frame loop.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "app/PageSettings.h"
#include "app/web/WebFonts.h"
#include "content/LocationService.h"
#include "content/RemoteConfig.h"
#include "content/TestButton.h"
#include "content/XLoader.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "online/APIClient.h"
#include "online/CloudLeaderboard.h"
#include "online/ads/HouseAdNetwork.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/PitchShifter.h"
#include "platform/audio/web/BrowserMp3.h"
#include "platform/audio/web/OpenAlAudioDevice.h"
#include "platform/audio/web/WebAudio.h"
#include "platform/audio/web/WebPianoSamples.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/crypto/PortableCrypto.h"
#include "platform/input/AttachWindow.h"
#include "platform/net/web/FetchTransport.h"
#include "platform/render/Camera.h"
#include "platform/render/web/WebGraphics.h"
#include "platform/render/web/WebWindow.h"
#include "platform/screens/ScreenManager.h"
#include "platform/serial/Json.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/services/ParseHttpClient.h"
#include "platform/services/web/TabUrlOpener.h"
#include "platform/social/GraphClient.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "platform/storage/web/WebStorage.h"
#include "session/LocalParserInitialize.h"
#include "ui/SceneConstant.h"
#include "ui/widgets/InputField.h"
#include "ui/widgets/UiKit.h"

namespace {

constexpr size_t kFrameTimesKept = 4096;

// Mean, spread and range of a per-frame figure, in ms.
struct Spread {
    int n = 0;
    double sum = 0, squares = 0, lo = 0, hi = 0;
    void Add(double ms) {
        lo = n == 0 ? ms : std::min(lo, ms);
        hi = n == 0 ? ms : std::max(hi, ms);
        ++n;
        sum += ms;
        squares += ms * ms;
    }
    platform::Json ToJson() const {
        const double mean = n ? sum / n : 0;
        const double sd = n ? std::sqrt(std::max(0.0, squares / n - mean * mean)) : 0;
        return {{"frames", n}, {"meanMs", mean}, {"sdMs", sd}, {"minMs", lo}, {"maxMs", hi}};
    }
};

struct Game {
    std::unique_ptr<platform::WebWindow> window;
    std::unique_ptr<platform::Engine> engine;
    platform::FetchTransport fetch;
    platform::AnalyticsEventLog eventLog;
    platform::OpenAlAudioDevice* audio = nullptr;
    platform::WebPianoSamples* piano = nullptr;
    platform::Component* loader = nullptr;  // runs the host's downloads
    GameScene scene;
    int misses = 0;
    int tapped = 0;
    std::vector<float> frameMs;  // the engine's work per frame while a song plays, newest last
    // While a song plays: the song clock minus the position OpenAL has played (both as heard), and
    // how far the mixer runs ahead of that position.
    Spread clockMinusPlayed, mixedAhead;
    double firstFrameAt = -1;  // ms since navigation: the first frame of the first real screen
};
Game* g_game = nullptr;

// The content folder beside the page: what `tiles serve` publishes with the build.
// clang-format off
EM_JS(char*, ContentBesideThePage, (), {
    const url = new URL('content', location.href).href;
    const n = lengthBytesUTF8(url) + 1;
    const p = _malloc(n);
    stringToUTF8(url, p, n);
    return p;
});
// clang-format on
// settings.json beside the page as the shell fetched it; null when there is none.
// clang-format off
EM_JS(char*, PageSettingsText, (), {
    const text = Module['pageSettings'];
    if (typeof text !== 'string') return 0;
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
// clang-format on
// clang-format off
EM_JS(void, ReportStatus, (const char* text), {
    if (Module['setStatus']) Module['setStatus'](UTF8ToString(text));
});
// clang-format on
// clang-format off
EM_JS(void, ReportFirstFrame, (), {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
});
// clang-format on

// The first screen a player can use: start-up is over once the loading screen has gone.
bool FirstScreenShown() {
    const auto* m = platform::ScreenManager::Instance();
    return m && !m->currentScreen().empty() && !m->loadingShown() &&
           m->currentScreen() != SceneConstant::Loading;
}

void Frame() {
    Game& g = *g_game;
    const double begin = emscripten_get_now();
    g.engine->Frame();
    const double end = emscripten_get_now();
    if (GamePlayCtrl::instance) {
        if (g.frameMs.size() == kFrameTimesKept) g.frameMs.erase(g.frameMs.begin());
        g.frameMs.push_back(static_cast<float>(end - begin));
        auto& audio = g.engine->GetSystem<platform::AudioSystem>();
        const double played = audio.playedSongTime();
        if (GamePlayCtrl::instance->gameState == GameState::Playing && std::isfinite(played)) {
            g.clockMinusPlayed.Add((audio.songTime() - played) * 1000);
            g.mixedAhead.Add((audio.dspTime() - audio.outputLatency() + audio.userOffset() - played) * 1000);
        }
    }
    if (g.firstFrameAt < 0 && FirstScreenShown()) {
        g.firstFrameAt = end;
        ReportFirstFrame();
        // What no first screen needs comes after it.
        g.loader->StartCoroutine(FetchLateFonts());
        if (!g.piano->begun()) g.piano->Begin("piano/", platform::Storage::PathOf("cache/piano"));
    }
    platform::WebStorage::FlushIfDirty();
}

// The page's deployment settings become the environment, where the game reads its settings.
void ApplyPageSettings() {
    char* text = PageSettingsText();
    if (!text) return;
    const PageSettings settings = PageSettings::Read(text);
    std::free(text);
    for (const std::string& w : settings.warnings) platform::Log::Warning(w);
    std::string names;
    for (const auto& [name, value] : settings.values) {
        setenv(name.c_str(), value.c_str(), 1);
        names += (names.empty() ? "" : ", ") + name;
    }
    if (!names.empty()) platform::Log::Debug(std::string(PageSettings::kFile) + ": " + names);
}

void Fail(const std::string& why) {
    platform::Log::Error(why);
    ReportStatus(("Cannot start: " + why).c_str());
}

void Boot() {
    Game& g = *g_game;
    setenv("TILES_ASSETS_DIR", "/assets", 1);
    char* content = ContentBesideThePage();
    setenv("TILES_CONTENT_SERVER", content, 1);
    std::free(content);
    platform::InstallWebGraphics();
    platform::InstallWebAudio();
    platform::InstallWebUrlOpener();
    platform::InstallPortableCrypto();
    UseStoredLateFonts();
    platform::Http::SetTransport(&g.fetch);
    auto window = platform::WebWindow::Open("#canvas");
    if (!window) return Fail(window.error());
    g.window = std::move(*window);
    g.engine = std::make_unique<platform::Engine>(std::make_unique<platform::RealClock>());
    platform::AttachWindow(*g.engine, g.window.get());
    auto device = std::make_unique<platform::OpenAlAudioDevice>();
    g.audio = device.get();
    if (auto st = g.engine->GetSystem<platform::AudioSystem>().SetDevice(std::move(device)); !st) {
        platform::Log::Warning("no sound: " + st.error());
        g.audio = nullptr;
    }
    // The browser decodes MP3 on a later frame: the song loader waits for it.
    const int rate = g.engine->GetSystem<platform::AudioSystem>().sampleRate();
    platform::AudioDecoders::SetAsyncDecoder(
        [rate](std::string bytes, std::string name, platform::AudioDecoders::Done done) {
            if (!platform::BrowserMp3::LooksLikeMp3(bytes))
                return done(platform::AudioDecoders::DecodeBytes(bytes, std::move(name)));
            platform::BrowserMp3::DecodeAsync(std::move(bytes), std::move(name), rate, std::move(done));
        });
    // The analytics client has no browser path yet: none is installed, so the game sees it
    // unavailable. The event log, the social and the cloud clients work over storage and Fetch.
    platform::AnalyticsEventLog::SetCurrent(&g.eventLog);
    platform::GraphClient::Install(*g.engine);
    platform::ParseHttpClient::Install(*g.engine);
    g.loader = platform::Node::Create("WebLoader")->AddComponent<platform::Component>();
    g.piano = platform::Node::Create("PianoSamples")->AddComponent<platform::WebPianoSamples>();
    GamePlayCtrl::OnGameMissTile.Add(&g, [&g] { ++g.misses; });
    TileData::OnTileTapped.Add(&g, [&g](TileData& t) {
        if (!dynamic_cast<TileStart*>(&t)) ++g.tapped;
    });
    g.scene = BuildGameScene();
    emscripten_set_main_loop(Frame, 0, 0);
    ReportStatus("");
}

// CSS pixels of a world point.
platform::Vec2 Css(const Game& g, const platform::Camera& camera, platform::Vec3 world) {
    const platform::Vec3 s = camera.WorldToScreenPoint(world);
    return {s.x / g.window->pixelRatio(), s.y / g.window->pixelRatio()};
}

std::string g_reply;

}  // namespace

// Test hooks for the browser tests: what is on the track, where, and what happened.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* tiles_test_state() {
    platform::Json j;
    if (!g_game || !g_game->engine) {
        j["ready"] = false;
        return (g_reply = j.dump()).c_str();
    }
    Game& g = *g_game;
    const auto* manager = platform::ScreenManager::Instance();
    j["ready"] = g.firstFrameAt >= 0;
    j["screen"] = manager ? manager->currentScreen() : std::string();
    j["loading"] = manager && manager->loadingShown();
    j["misses"] = g.misses;
    j["tapped"] = g.tapped;
    j["underruns"] = g.audio ? g.audio->underruns() : -1;
    j["audioBuffers"] = g.audio ? g.audio->queuedBuffers() : 0;
    j["audioSeconds"] = g.audio ? static_cast<double>(g.audio->framesMixed()) / 48000.0 : 0.0;
    j["audioClock"] = {{"songMinusPlayed", g.clockMinusPlayed.ToJson()},
                       {"mixedAhead", g.mixedAhead.ToJson()},
                       {"contextLatencyMs", g.audio ? g.audio->outputLatency() * 1000 : 0.0}};
    j["firstFrameMs"] = g.firstFrameAt;
    j["pixelRatio"] = g.window->pixelRatio();
    j["width"] = g.window->width();
    j["height"] = g.window->height();
    j["drawCalls"] = g.window->device().drawCallsLastFrame();
    j["quads"] = g.window->device().quadsLastFrame();
    j["overdraw"] = g.window->device().overdrawLastFrame();
    j["lateFonts"] = LateFontsState();
    j["piano"] = {
        {"fetched", g.piano->fetched()}, {"failed", g.piano->failed()}, {"ready", g.piano->ready()}};
    platform::Json tiles = platform::Json::array();
    const GamePlayCtrl* ctrl = GamePlayCtrl::instance;
    if (ctrl && ctrl->gameCamera && ctrl->tilePool) {
        const platform::Camera& camera = *ctrl->gameCamera;
        j["state"] = std::string(ToString(ctrl->gameState));
        if (const TileStart* start = ctrl->tilePool->GetTileStart();
            start && ctrl->gameState == GameState::Init && start->node()->activeInHierarchy()) {
            const platform::Vec3 p = start->node()->position();
            const platform::Vec2 c = Css(g, camera, {p.x, p.y + start->GetSize().y * 0.5f, 0});
            j["start"] = {{"x", c.x}, {"y", c.y}};
        }
        for (const TileData* t : ctrl->tileActives) {
            if (t->isTapped || t->lane < 0 || t->lane > 3) continue;
            const platform::Vec3 p = t->node()->position();
            const platform::Vec2 bottom = Css(g, camera, {p.x, t->GetHeight(), 0});
            const platform::Vec2 top = Css(g, camera, {p.x, t->GetTopTile(), 0});
            tiles.push_back({{"lane", t->lane}, {"x", bottom.x}, {"bottom", bottom.y}, {"top", top.y}});
        }
    }
    j["tiles"] = std::move(tiles);
    return (g_reply = j.dump()).c_str();
}

// Frame times in ms since the last call (then forgotten), for the figures.
EMSCRIPTEN_KEEPALIVE const char* tiles_test_frame_times() {
    platform::Json j = platform::ToJson(g_game ? g_game->frameMs : std::vector<float>{});
    if (g_game) {
        g_game->frameMs.clear();
        g_game->clockMinusPlayed = g_game->mixedAhead = {};
    }
    return (g_reply = j.dump()).c_str();
}

EMSCRIPTEN_KEEPALIVE void tiles_test_set_pref(const char* key, const char* value) {
    platform::PlayerPrefs::SetString(key, value);
    platform::PlayerPrefs::Save();
}

EMSCRIPTEN_KEEPALIVE const char* tiles_test_get_pref(const char* key) {
    return (g_reply = platform::PlayerPrefs::GetString(key, "")).c_str();
}

EMSCRIPTEN_KEEPALIVE int tiles_storage_syncs() { return platform::WebStorage::syncsCompleted(); }

// A text field filling the middle of the screen (made on the first call), and what it holds.
EMSCRIPTEN_KEEPALIVE const char* tiles_test_text_field() {
    static platform::InputField* field = nullptr;
    if (!field) {
        platform::Node* root = uikit::ScreenRoot("TextFieldTest", nullptr, {0, 0, 0, 0.6f});
        platform::Node* box = uikit::Rect(root, "Field", {0, 0}, {1000, 240});
        uikit::Panel(box, uikit::kPaper, 24);
        field = box->AddComponent<platform::InputField>();
        field->textComponent =
            uikit::Label(box, "", {0, 0}, 72, uikit::kInk, platform::AnchorPreset::Center, 960);
        field->placeholder =
            uikit::Label(box, "Your name", {0, 0}, 72, uikit::kMuted, platform::AnchorPreset::Center, 960);
        field->characterLimit = 24;
    }
    platform::Json j = {{"text", field->text()}, {"focused", field->isFocused()}};
    return (g_reply = j.dump()).c_str();
}

// The key-holding stage on a 440 Hz tone at `ratio`: the pitch that comes out (Hz, by zero crossings
// after the stage has filled), 0 without a stage.
EMSCRIPTEN_KEEPALIVE double tiles_test_pitch(double ratio) {
    constexpr int kRate = 48000, kBlock = 1024;
    auto stage = platform::PitchShifter::Make(kRate, kBlock);
    if (!stage) return 0;
    stage->SetPitch(static_cast<float>(ratio));
    std::vector<float> buf(2 * kBlock);
    int crossings = 0;
    long counted = 0;
    float last = 0;
    for (long n0 = 0; n0 < 3L * kRate; n0 += kBlock) {
        for (int i = 0; i < kBlock; ++i)
            buf[2 * i] = buf[2 * i + 1] = 0.5f * std::sin(2 * 3.14159265358979 * 440.0 * (n0 + i) / kRate);
        stage->Process(buf.data(), kBlock);
        if (n0 < kRate) continue;  // filling up
        for (int i = 0; i < kBlock; ++i, ++counted) {
            if (last < 0 && buf[2 * i] >= 0) ++crossings;
            last = buf[2 * i];
        }
    }
    return static_cast<double>(crossings) * kRate / static_cast<double>(counted);
}

// The cloud and the score server as the game reaches them: the global ranking through the
// leaderboard's own request, and the challenge table and a score post through the score client.
platform::Json g_online = {{"ranking", nullptr}, {"challenge", nullptr}};

EMSCRIPTEN_KEEPALIVE void tiles_test_ask_ranking() {
    g_online["ranking"] = nullptr;
    LocalParserInitialize::GetTopLeaderBoard([](std::shared_ptr<CloudLeaderboard> board) {
        g_online["ranking"] = {
            {"index_me", board->index_me}, {"rows", board->Count()}, {"server_time", board->server_time}};
    });
}

EMSCRIPTEN_KEEPALIVE void tiles_test_post_score(int score) {
    if (!APIClient::instance) return;
    APIClient::instance->SetClientData("Web player", "from the browser");
    APIClient::instance->PostScoreToServer(score);
}

EMSCRIPTEN_KEEPALIVE void tiles_test_ask_challenge() {
    if (!APIClient::instance) return;
    APIClient::instance->Get("challengelist", [](std::optional<std::string> body) {
        g_online["challenge"] = body ? platform::Json(*body) : platform::Json(nullptr);
    });
}

// Requests of the test's own with the bounds it gives, and how the transport ended them.
std::map<int, std::shared_ptr<platform::HttpRequest>> g_fetches;

EMSCRIPTEN_KEEPALIVE void tiles_test_fetch(int id, const char* url, double maxBytes, double stallSeconds) {
    auto request = platform::HttpRequest::Get(url);
    request->SetMaxBodyBytes(static_cast<size_t>(maxBytes));
    request->SetStallTimeout(static_cast<float>(stallSeconds));
    g_fetches[id] = request;
    request->Send();
}

EMSCRIPTEN_KEEPALIVE void tiles_test_fetch_abort(int id) {
    if (auto it = g_fetches.find(id); it != g_fetches.end()) it->second->Abort();
}

EMSCRIPTEN_KEEPALIVE const char* tiles_test_fetches() {
    platform::Json j = platform::Json::object();
    for (const auto& [id, r] : g_fetches)
        j[std::to_string(id)] = {{"done", r->isDone()},
                                 {"error", r->error()},
                                 {"status", r->responseCode()},
                                 {"bytes", r->downloadedBytes()}};
    return (g_reply = j.dump()).c_str();
}

// The build's deployment settings as the page's code sees them (the passphrase only as set or not).
// `contentUrl`: an address on the build's content server, which the page moves beside itself.
EMSCRIPTEN_KEEPALIVE const char* tiles_test_build_settings(const char* contentUrl) {
    const platform::GraphSettings graph = platform::GraphSettings::FromBuild();
    platform::Json j = {{"graphUrl", graph.host},
                        {"graphAppId", graph.appId},
                        {"testPanelTaps", TestButton::unlockCount()},
                        {"houseAdsPath", HouseAdNetwork::DefaultListPath()},
                        {"geoIpUrl", LocationService::DefaultApiUrl()},
                        {"contentUrl", RemoteConfig::OnContentServer(contentUrl)},
                        {"cipherPassphraseSet", !XLoader::DefaultPassphrase().empty()}};
    return (g_reply = j.dump()).c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tiles_test_online() {
    platform::Json j = g_online;
    j["device"] = APIClient::GetID();
    j["scoreServer"] = APIClient::instance ? APIClient::instance->url : std::string();
    j["cloudClient"] = platform::CloudFunctions::Current() != nullptr;
    return (g_reply = j.dump()).c_str();
}
}

int main() {
    ApplyPageSettings();
    g_game = new Game();  // lives as long as the page
    platform::WebStorage::Mount("/data", [] { Boot(); });
    return 0;
}
