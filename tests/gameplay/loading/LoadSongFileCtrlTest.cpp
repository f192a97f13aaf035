/*
 * Drives the song loader against a local content server and checks when a run starts, when the
 * error panel appears and which files are requested. The fixture's constructor sets up the
 * services, Song registers a song's bytes with the server, and Load puts that song in the session,
 * builds the play screen and attaches the loader to a bar and a panel. Tests then run frames until
 * Started or Failed holds. Server faults and cached copies are put in place before Load, because
 * loading gets under way in the frames that follow it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/MainThread.h"
#include "content/SongDataModel.h"
#include "content/WebRequest.h"
#include "gameplay/TinyMidi.h"
#include "gameplay/loading/LoadSongFileCtrl.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/PlayScreen.h"
#include "gameplay/tiles/TilePool.h"
#include "platform/audio/WavCodec.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/screens/ScreenManager.h"
#include "session/GameServices.h"
#include "support/NetHarness.h"
#include "support/ScreenScenes.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/SessionScreenFlow.h"

using platform::Node;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Half a second of a quiet tone as a WAV file; the decoders go by the bytes, not the name.
std::string Recording() {
    // Two interleaved channels of 22050 frames each, so 44100 floats; at 44100 frames a second
    // that lasts 0.5 s.
    std::vector<float> frames(2 * 22050);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = 0.1f * std::sin(static_cast<float>(i) * 0.05f);
    return platform::WavCodec::Encode(frames.data(), 22050, 2, 44100);
}

// The play screen with its loader, over the services a run needs, against a local content server.
struct SongLoading : NetHarness, testing::Test {
    Journal journal;
    ScreenScenes scenes{journal};
    GameServices* services = nullptr;
    platform::ScreenManager* manager = nullptr;
    PlayScreen screen;
    LoadSongFileCtrl* loader = nullptr;
    Node* errorPanel = nullptr;
    platform::Image* bar = nullptr;
    // Counts how often parsed notes are announced, so a test can tell that a retry did not hand
    // the MIDI file over a second time.
    int starts = 0;

    SongLoading() {
        scenes.Add(SceneConstant::Songlist);
        Node* node = Node::Create("Services");
        node->AddComponent<gc::MainThread>();
        node->AddComponent<WebRequest>();
        services = node->AddComponent<GameServices>();
        services->catalogue.embedData.clear();
        manager = node->AddComponent<platform::ScreenManager>();
        node->AddComponent<ScreenTransition>();
        node->AddComponent<SessionScreenFlow>();
    }

    // A song whose files the server holds under /songs/; no MP3 when `mp3` is empty.
    std::shared_ptr<SongDataModel> Song(const std::string& midi, const std::string& mp3) {
        // The server paths are fixed, and the request log checks below compare against exactly
        // these two.
        auto song = std::make_shared<SongDataModel>(12, "Tiny", "Anon", "free", 0, "hot",
                                                    Serve("/songs/12.mid", midi), "");
        // Without this URL the loader treats the song as MIDI only and sets isSongMidi.
        if (!mp3.empty()) song->urlSongFile = Serve("/songs/12.mp3", mp3);
        return song;
    }
    void Load(std::shared_ptr<SongDataModel> song) {
        // The session must hold the song before the loader runs, since Load passes the loader no
        // song of its own.
        services->sessionData.song = std::move(song);
        screen = PlayScreen::Build(services->run);
        Node* root = Node::Create("LoadSongFile");
        bar = Node::Create("Bar", root)->AddComponent<platform::Image>();
        bar->type = platform::Image::Type::Filled;
        bar->SetFillAmount(0);
        errorPanel = Node::Create("Error", root);
        // Failed reads this node's active flag, so the panel has to start hidden.
        errorPanel->SetActive(false);
        loader = root->AddComponent<LoadSongFileCtrl>();
        // The bar and the panel are assigned after AddComponent but before any frame runs, so the
        // loader has them by its first update.
        loader->fill = bar;
        loader->groupDownLoadError = errorPanel;
        GamePlayCtrl::OnNoteParsed.Add(this, [this](const auto&) { ++starts; });
    }
    // The event is static and outlives the fixture, while the listener captures this. Left
    // registered, it would write to a destroyed object when a later test parses notes.
    ~SongLoading() override { GamePlayCtrl::OnNoteParsed.Remove(this); }

    // Both halves matter: the pool must hold a start tile and the loader must have hidden its own
    // node, which it keeps active while files are missing or failed.
    bool Started() const { return screen.pool->GetTileStart() && !loader->node()->activeSelf(); }
    bool Failed() const { return errorPanel->activeSelf(); }
};

TEST_F(SongLoading, CachedFilesStartWithoutARequest) {
    auto song = Song(Bytes(tinymidi::EvenNotes(12)), Recording());
    const std::string key = WebRequest::SongKey(*song);
    // Both files are stored under the key derived from the song, the same names the loader looks
    // up. With just one of them saved, the other would still be requested.
    WebRequest::SaveFile(Bytes(tinymidi::EvenNotes(12)), WebRequest::CombineFileSong(key, "mid"));
    WebRequest::SaveFile(Recording(), WebRequest::CombineFileSong(key, "mp3"));
    server.ClearRequestLog();
    Load(song);
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_NE(screen.music->clip, nullptr);
    EXPECT_FALSE(Failed());
}

TEST_F(SongLoading, MidiOnlySongFetchesOneFileAndFillsHalfByProgress) {
    Load(Song(Bytes(tinymidi::EvenNotes(12)), ""));
    float highest = 0;
    ASSERT_TRUE(RunUntil([&] {
        // The bar jumps to 1 when loading ends, so it is sampled while the loader's node is still
        // active. Otherwise that final value would hide whether download progress alone stayed
        // within the first half.
        if (loader->node()->activeSelf()) highest = std::max(highest, bar->fillAmount());
        return Started();
    }));
    EXPECT_TRUE(loader->isSongMidi);
    EXPECT_LE(highest, 0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_THAT(server.RequestedPaths(), ElementsAre("/songs/12.mid"));
}

TEST_F(SongLoading, FailedRecordingShowsThePanelAndRetryFetchesOnlyIt) {
    auto song = Song(Bytes(tinymidi::EvenNotes(12)), Recording());
    server.AddFault({.path = "/songs/12.mp3", .status = 404});
    platform::LogCapture quiet;
    Load(song);
    // The two downloads finish independently. Waiting for the panel alone could stop before the
    // MIDI file is in, and the count of starts below would then depend on timing.
    ASSERT_TRUE(RunUntil([&] { return Failed() && loader->stepMid; }));
    EXPECT_EQ(starts, 1);  // the MIDI file was handed over
    EXPECT_FALSE(loader->stepSong);
    EXPECT_TRUE(loader->node()->activeSelf());

    server.ClearFaults();
    // Emptying the log here leaves just the retry's own requests to compare.
    server.ClearRequestLog();
    loader->TryDownloadAgain();
    EXPECT_FALSE(Failed());
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_THAT(server.RequestedPaths(), ElementsAre("/songs/12.mp3"));
    EXPECT_EQ(starts, 1);
}

TEST_F(SongLoading, RetryDoesNotAskAgainForAFileStillComingIn) {
    auto song = Song(Bytes(tinymidi::EvenNotes(12)), Recording());
    server.AddFault({.path = "/songs/12.mp3", .status = 500});
    // The delay keeps the MIDI request open while the recording has already failed, so the retry
    // comes when one file is failed and the other pending.
    server.AddFault({.path = "/songs/12.mid", .delayMs = 400});
    platform::LogCapture quiet;
    Load(song);
    ASSERT_TRUE(RunUntil([&] { return Failed(); }));
    EXPECT_FALSE(loader->stepMid);  // still on its way
    server.ClearFaults();
    loader->TryDownloadAgain();
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    // The recording appears twice, once failed and once retried, and the MIDI file once; a second
    // MIDI entry would mean the pending download was repeated. The order is left open because the
    // first two requests may arrive either way round.
    EXPECT_THAT(server.RequestedPaths(),
                testing::UnorderedElementsAre("/songs/12.mp3", "/songs/12.mid", "/songs/12.mp3"));
    EXPECT_EQ(starts, 1);
}

TEST_F(SongLoading, MidiFileWithoutAChartShowsThePanelAndBackGoesToTheList) {
    struct Case {
        const char* what;
        std::string midi;
    };
    // The three inputs fail at different stages: bytes that do not parse, a valid file with zero
    // notes, and five notes, which is below what a chart needs. The twelve notes used elsewhere
    // are enough.
    const std::vector<Case> cases = {{"not a MIDI file", "<html>moved</html>"},
                                     {"no notes", Bytes(tinymidi::EvenNotes(0))},
                                     {"too few notes for a chart", Bytes(tinymidi::EvenNotes(5))}};
    platform::Log::SetPrinting(false);  // the errors are the point here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, so the error check below cannot be met by a message from an
        // earlier case.
        platform::LogCapture log;
        Load(Song(c.midi, ""));
        ASSERT_TRUE(RunUntil([&] { return Failed(); }));
        EXPECT_FALSE(loader->stepMid);
        EXPECT_FALSE(screen.pool->GetTileStart());
        EXPECT_FALSE(log.Texts(platform::LogLevel::Error).empty());
        engine.Frame();
        // The bad copy is not kept, so a retry asks the server again.
        EXPECT_FALSE(WebRequest::IsFileExist(
            WebRequest::CombineFileSong(WebRequest::SongKey(*services->sessionData.song), "mid")));
        loader->BackToHome();
        // Half a second lets the screen transition finish before the current screen is read.
        engine.RunSeconds(0.5f);
        EXPECT_EQ(manager->currentScreen(), SceneConstant::Songlist);
        // Destroyed nodes go at the end of a frame, so one runs before the next case builds its
        // own screen and loader.
        platform::Destroy(screen.root);
        platform::Destroy(loader->node());
        engine.Frame();
    }
    platform::Log::SetPrinting(true);
}

TEST_F(SongLoading, BarNeverMovesBack) {
    Load(Song(Bytes(tinymidi::EvenNotes(12)), Recording()));
    // No frame runs in this test, so the progress calls alone move the bar. Each of the two
    // entries counts for half.
    loader->dic_progress = {{"mp3", 0.0f}, {"midi", 0.0f}};
    bar->SetFillAmount(0);
    loader->OnProgressMp3(0.4f);
    // A lower report is dropped, not stored: 0.4 / 2 gives 0.2, and after the MIDI file (0.4 +
    // 1.0) / 2 gives 0.7. Had 0.3 been kept, the second value would be 0.65.
    loader->OnProgressMp3(0.3f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.2f);
    loader->OnProgressMidi(1.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.7f);
    // A key without an entry in dic_progress changes neither the sum nor the number of files it is
    // divided by.
    loader->OnUpdateProgressUI("other", 1.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.7f);
}

}  // namespace
