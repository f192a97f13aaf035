// The location service against a content server on 127.0.0.1 that also answers the geo-IP lookup.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/Localization.h"
#include "content/LocationService.h"
#include "content/XLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/storage/File.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/NetHarness.h"

using platform::ContentServer;

namespace {

// Both tables have the same key and languages but different greetings, so the text alone tells
// which one is in use.
constexpr const char* kBuiltIn = "key\tEnglish\tVietnamese\tFrench\ngreet\tHello\tXin chào\tBonjour\n";
constexpr const char* kPublished =
    "key\tEnglish\tVietnamese\tFrench\ngreet\tHello again\tXin chào lại\tRebonjour\n";

// Puts the service on a node next to an XLoader and points both of its addresses at the harness's
// local server. NetHarness is a base class, so it is fully constructed before the node below is
// created.
struct Location : testing::Test, NetHarness {
    platform::Node* root = platform::Node::Create("Services");
    LocationService* service = nullptr;
    int geoRequests = 0;
    // The handler reads this on each request, so a test can change the answer between lookups.
    std::string geoAnswer = R"({"status":"success","country":"Viet Nam","countryCode":"VN","lat":21.0})";

    void SetUp() override {
        Reset();
        setenv("TILES_LANGUAGE", "Vietnamese", 1);
        server.Handle("GET", "/json", [this](const ContentServer::Request&) {
            ++geoRequests;
            ContentServer::Response r;
            r.body = geoAnswer;
            r.contentType = "application/json";
            return r;
        });
        root->AddComponent<XLoader>();
        service = root->AddComponent<LocationService>();
        service->apiUrl = server.Url("/json");
        service->localizeUrl = server.Url("/data/Configs/localization.txt");
        service->localizationTxt = kBuiltIn;
    }
    void TearDown() override {
        setenv("TILES_LANGUAGE", "English", 1);
        Reset();
    }
    static void Reset() {
        Localization::Clear();
        Localization::currentLanguage.clear();
        Localization::inited = false;
        LocationService::locationInfo = {};
        // A language stored by one test would otherwise outrank the device language in the next.
        platform::PlayerPrefs::DeleteAll();
    }
    // Runs one lookup to its end.
    bool Lookup(const std::string& uri) {
        bool done = false;
        // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in
        // the coroutine's frame, while captures would live in the temporary lambda object, which
        // is gone once this statement ends.
        service->StartCoroutine([](LocationService* s, std::string uri, bool& done) -> platform::Task {
            co_await s->GetRequest(uri);
            done = true;
        }(service, uri, done));
        return RunUntil([&] { return done; });
    }
};

}  // namespace

TEST_F(Location, StartsWithTheBuiltInTableThenTakesThePublishedOneAndTheCountry) {
    Serve("/data/Configs/localization.txt", kPublished);
    // The default before any lookup is lower case, while an answered code is kept as sent, here
    // "VN".
    EXPECT_EQ(LocationService::CountryCode(), "us");
    service->Init();
    EXPECT_EQ(Localization::currentLanguage, "Vietnamese");
    // No frame has run since Init, so this text can't have come from the server.
    EXPECT_EQ(Localization::Get("greet", ""), "Xin chào");  // built in, at once
    // The table and the country arrive through separate requests, so each gets its own wait.
    ASSERT_TRUE(RunUntil([] { return Localization::Get("greet", "") == "Xin chào lại"; }));
    ASSERT_TRUE(RunUntil([] { return LocationService::CountryCode() == "VN"; }));
    EXPECT_EQ(geoRequests, 1);
    EXPECT_EQ(LocationService::locationInfo.country, "Viet Nam");
    EXPECT_EQ(LocationService::CountryCode(), "VN");
    EXPECT_EQ(LocationService::Language(), "Vietnamese");  // the device's, not the answer's
    // Kept in the file cache: the next start reads it without the server.
    EXPECT_TRUE(XLoader::Exists("localization.txt"));
}

TEST_F(Location, FailingLookupsChangeNothing) {
    // In order: a failure that still carries a country, text that isn't JSON, a success whose
    // country is a number, and valid JSON that is an array instead of an object. None may reach
    // locationInfo.
    const char* answers[] = {
        R"({"status":"fail","message":"private range","country":"X","countryCode":"XX"})",
        "not json at all",
        R"({"status":"success","country":7})",
        R"(["status","success"])",
    };
    for (const char* answer : answers) {
        // Cleared for each answer, so a value let through by one can't be blamed on the next.
        LocationService::locationInfo = {};
        geoAnswer = answer;
        ASSERT_TRUE(Lookup(service->apiUrl)) << answer;
        EXPECT_EQ(LocationService::locationInfo.country, "") << answer;
        EXPECT_EQ(LocationService::CountryCode(), "us") << answer;
    }
    // No server there at all.
    platform::LogCapture log;
    ASSERT_TRUE(Lookup("http://127.0.0.1:1/json"));
    EXPECT_TRUE(log.Contains("json: Error: "));
    EXPECT_EQ(LocationService::CountryCode(), "us");
}

TEST_F(Location, WithoutTheServerTheBuiltInTableStays) {
    service->localizeUrl = "http://127.0.0.1:1/data/Configs/localization.txt";
    service->Init();
    // There is no change to wait for, so a fixed number of frames gives the failed download time
    // to be handled.
    RunFrames(50);
    EXPECT_EQ(Localization::Get("greet", ""), "Xin chào");
}

// A sign-in page served in place of the table would empty the store and stay cached for good.
TEST_F(Location, APublishedTableWithoutLanguagesKeepsTheCurrentOneAndIsNotKept) {
    Serve("/data/Configs/localization.txt", "<html><body>Please sign in</body></html>");
    service->Init();
    // The two requests are the table and the country lookup, in either order; stopping at one
    // could mean the table hadn't been asked for yet. The frames after it let the service handle
    // the answer.
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() >= 2; }));
    RunFrames(20);
    EXPECT_EQ(Localization::Get("greet", ""), "Xin chào");
    EXPECT_FALSE(XLoader::Exists("localization.txt"));
}

TEST_F(Location, ThePlayersLanguageIsKeptForTheNextStart) {
    service->Init();
    // German isn't a column of the built-in table, so the choice is refused.
    EXPECT_FALSE(LocationService::SetLanguage("German"));
    ASSERT_TRUE(LocationService::SetLanguage("French"));
    EXPECT_EQ(Localization::Get("greet", ""), "Bonjour");
    // Reading the preferences again shows that the choice was written to storage and not just held
    // in memory.
    platform::PlayerPrefs::Reload();
    EXPECT_EQ(platform::PlayerPrefs::GetString(LocationService::LANGUAGE_SETTING), "French");
    Localization::Clear();
    service->Init();
    // TILES_LANGUAGE still says Vietnamese, so the player's choice wins over the device's
    // language.
    EXPECT_EQ(Localization::currentLanguage, "French");
}
