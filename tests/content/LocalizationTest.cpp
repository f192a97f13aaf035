/*
 * Drives the static Localization store with small tab-separated tables and checks what lookups,
 * language switches and on-screen labels get back. Init parses a table and picks a language, Get
 * answers from it or returns the caller's default, and OnChanged makes following labels read their
 * text again. That state is static and outlives a test, so the fixture resets it before and after
 * each one. The label tests create a platform::Engine before their first node.
 */
#include <gtest/gtest.h>

#include "content/Localization.h"
#include "content/LocalizedTMP.h"
#include "content/LocalizedText.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"

namespace {

// The last row ends in a tab, so its Vietnamese cell is present but empty. That is a different
// case from a key the table doesn't have.
constexpr const char* kTable =
    "key\tEnglish\tVietnamese\n"
    "greet\tHello\tXin chào\n"
    "two_lines\tOne<br>two\tMột<br>hai\n"
    "only_english\tOnly English\t\n";

// Each test starts with an empty store, as a process does.
struct Store : testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Clear drops the table but leaves the language name, the inited flag and the subscribers
        // as they were, so each of them is put back by hand below.
        Localization::Clear();
        Localization::currentLanguage.clear();
        Localization::inited = false;
        // Tests subscribe lambdas that hold a reference to a local counter; one left behind would
        // point at a dead variable in the next test.
        Localization::OnChanged.Clear();
    }
};

}  // namespace

TEST_F(Store, GetAnswersInTheDeviceLanguageAndFallsBackFromThere) {
    struct Case {
        const char* device;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Vietnamese", "greet", "Xin chào"},
        {"French", "greet", "Hello"},                    // not in the table: its first language
        {"", "greet", "Hello"},                          // unknown device language
        {"Vietnamese", "two_lines", "Một\nhai"},         // <br> is a line break
        {"English", "two_lines", "One\ntwo"},            //
        {"Vietnamese", "only_english", "Only English"},  // empty cell: the first language's text
        {"Vietnamese", "24", "Ads not available now!"},  // missing key: the caller's default
    };
    for (const Case& c : cases) {
        // Without this, the language picked for one row could still be set when the next row is
        // tried.
        Reset();
        ASSERT_TRUE(Localization::Init(kTable, c.device, '\t'));
        EXPECT_EQ(Localization::Get(c.key, "Ads not available now!"), c.expected) << c.device << " " << c.key;
    }
}

TEST_F(Store, BeforeAnyTableEveryKeyGivesItsDefault) {
    EXPECT_EQ(Localization::Get("greet", "Hi"), "Hi");
    EXPECT_FALSE(Localization::inited);
}

TEST_F(Store, TableWithoutLanguageIsRefusedAndChangesNothing) {
    int raised = 0;
    Localization::OnChanged.Add(this, [&] { ++raised; });
    // In order: no text, a header with only the key column, a page without tabs, and a header
    // whose language cells are blank. The last is refused although it has a good greet row,
    // because no column has a language name.
    for (const char* bad : {"", "key\n", "<html><body>Sign in</body></html>", "key\t\t \ngreet\tHello\n"}) {
        EXPECT_FALSE(Localization::Init(bad, "English")) << bad;
        EXPECT_EQ(Localization::Get("greet", "Hi"), "Hi") << bad;
    }
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(Localization::inited);
    EXPECT_EQ(Localization::currentLanguage, "");
}

TEST_F(Store, CellsAreTrimmedAndRepeatsSkippedAsTheyAreRead) {
    // Windows line ends, a repeated language and a last row without a line end.
    const std::string table =
        "key\tEnglish\tFrench\tEnglish\r\n"
        " greet \t Hello \t Bonjour \r\n"
        "bye\tBye\tAu revoir";
    ASSERT_TRUE(Localization::Init(table, "French"));
    // The header's last cell is English followed by a carriage return; once trimmed it repeats the
    // first language and is left out. Header order is kept.
    EXPECT_EQ(Localization::languages, (std::vector<std::string>{"English", "French"}));
    EXPECT_EQ(Localization::Get("greet", ""), "Bonjour");
    EXPECT_EQ(Localization::Get("bye", ""), "Au revoir");
    std::string first;
    // The current language is French, yet this gives the text of the table's first language.
    EXPECT_TRUE(Localization::TryGetDefaultLanguage("bye", first));
    EXPECT_EQ(first, "Bye");
    EXPECT_FALSE(Localization::TryGetDefaultLanguage("nope", first));
    // The variable still held "Bye" from the call before, so a failed lookup has to empty it.
    EXPECT_EQ(first, "");
}

TEST_F(Store, ClearedStoreLogsTheMissingLanguageAndAnswersDefaults) {
    ASSERT_TRUE(Localization::Init(kTable, "Vietnamese"));
    Localization::Clear();
    platform::LogCapture log;
    EXPECT_EQ(Localization::Get("greet", "Hi"), "Hi");
    EXPECT_TRUE(log.Contains("[Editor] languageDictionary cannot find currentLanguage: Vietnamese"));
    // Clearing doesn't undo inited, so the flag alone doesn't prove that a table is loaded.
    EXPECT_TRUE(Localization::inited);
}

TEST_F(Store, SetLanguageSwitchesOnlyToALanguageOfTheTable) {
    ASSERT_TRUE(Localization::Init(kTable, "English"));
    int raised = 0;
    // Subscribed after Init, so loading the table isn't counted; the refused French adds nothing
    // and Vietnamese makes it 1.
    Localization::OnChanged.Add(this, [&] { ++raised; });
    EXPECT_FALSE(Localization::SetLanguage("French"));
    EXPECT_EQ(Localization::currentLanguage, "English");
    EXPECT_TRUE(Localization::SetLanguage("Vietnamese"));
    EXPECT_EQ(Localization::Get("greet", ""), "Xin chào");
    EXPECT_EQ(raised, 1);
}

// Labels on a screen: the following one takes a new table at once, the other on its next activation.
TEST_F(Store, ClearAndInitRelabelFollowingLabelsAtOnceOthersWhenShownAgain) {
    platform::Engine engine;
    ASSERT_TRUE(Localization::Init(kTable, "English"));
    platform::Node* screen = platform::Node::Create("Screen");
    auto* followingText = platform::Node::Create("A", screen)->AddComponent<platform::Text>();
    // The last argument decides whether the label follows OnChanged: true here, false for the
    // second label.
    followingText->node()->AddComponent<LocalizedText>("greet", "Hi", true);
    auto* stillText = platform::Node::Create("B", screen)->AddComponent<platform::Text>();
    stillText->node()->AddComponent<LocalizedTMP>("greet", "Hi", false);
    EXPECT_EQ(followingText->text(), "Hello");
    EXPECT_EQ(stillText->text(), "Hello");

    Localization::Clear();
    ASSERT_TRUE(Localization::Init("key\tEnglish\ngreet\tGood morning\n", "English"));
    EXPECT_EQ(followingText->text(), "Good morning");
    // This label keeps the old text even though the table it came from is gone.
    EXPECT_EQ(stillText->text(), "Hello");
    // Switching the parent off and on activates the labels again, which is when the second one
    // looks up its key.
    screen->SetActive(false);
    screen->SetActive(true);
    EXPECT_EQ(stillText->text(), "Good morning");

    // An inactive label is not subscribed; a destroyed one is gone from the event.
    platform::Destroy(screen);
    // Running a frame before counting lets the destruction complete, so both labels have had their
    // chance to unsubscribe.
    engine.Frame();
    EXPECT_EQ(Localization::OnChanged.Count(), 0u);
}

TEST_F(Store, AttachedLabelKeepsItsTextAsDefaultAndShrinksLongWords) {
    platform::Engine engine;
    auto* label = platform::Node::Create("Label")->AddComponent<platform::Text>();
    label->SetText("Songlist");
    LocalizedText::Attach(label, "missing.key");
    // No table is loaded yet, so the lookup falls back to the text the label had when it was
    // attached.
    EXPECT_EQ(label->text(), "Songlist");
    EXPECT_TRUE(label->shrinkToFit());
    ASSERT_TRUE(
        Localization::Init("key\tEnglish\tFrench\nmissing.key\tSongs\tListe des chansons\n", "French"));
    // Attach makes a following label: the new table reaches it without another activation.
    EXPECT_EQ(label->text(), "Liste des chansons");
}
