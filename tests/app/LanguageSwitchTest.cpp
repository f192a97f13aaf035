// The booted game switched between English, French and Vietnamese while a screen is open: the open
// screen is re-labelled at once and every label still fits its box. TILES_SCREENSHOT_DIR keeps the
// frames as PNG files.
#include <gtest/gtest.h>

#include <vector>

#include "app/GameScript.h"
#include "content/Localization.h"
#include "content/LocationService.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenController.h"
#include "platform/screens/ScreenManager.h"
#include "session/GameServices.h"
#include "support/BootedGame.h"
#include "ui/SceneConstant.h"

namespace {

struct Languages : BootedGame {
    std::vector<platform::Text*> ScreenTexts() {
        std::vector<platform::Text*> texts;
        platform::ScreenManager::Instance()->screenController()->node()->GetComponentsInChildren(texts);
        std::erase_if(texts,
                      [](platform::Text* t) { return !t->node()->activeInHierarchy() || t->text().empty(); });
        return texts;
    }
    bool Showing(const std::string& text) {
        for (platform::Text* t : ScreenTexts())
            if (t->text() == text) return true;
        return false;
    }
    // Every label of the open screen inside its box: a single line at the size it is drawn at, and
    // its lines no taller than the box.
    void ExpectEveryLabelFits(const std::string& language) {
        for (platform::Text* t : ScreenTexts()) {
            const platform::Rect box = t->node()->GetComponent<platform::RectTransform>()->rect();
            const float scale = t->FittedFontSize(box.width) / t->fontSize();
            if (!t->wrap()) {
                EXPECT_LE(t->preferredWidth() * scale, box.width * 1.01f) << language << ": " << t->text();
            }
            EXPECT_LE(t->preferredHeight() * scale, box.height * 1.01f) << language << ": " << t->text();
        }
    }
};

}  // namespace

TEST_F(Languages, SwitchRelabelsTheOpenSongListAndResultAndEveryLabelFits) {
    h->engine.RunSeconds(1.5f);
    ASSERT_EQ(Screen(), SceneConstant::Songlist);
    ASSERT_TRUE(Localization::inited);
    EXPECT_TRUE(Showing("<b>Songlist</b>"));

    struct Case {
        const char* language;
        const char* title;
        const char* next;
    };
    const Case cases[] = {
        // The rows' play buttons.
        {"French", "<b>Liste des chansons</b>", "Jouer"},
        {"Vietnamese", "<b>Danh sách bài hát</b>", "Chơi"},
        {"English", "<b>Songlist</b>", "Play"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LocationService::SetLanguage(c.language));
        h->Frame();
        EXPECT_TRUE(Showing(c.title)) << c.language;
        EXPECT_TRUE(Showing(c.next)) << c.language;
        ExpectEveryLabelFits(c.language);
        Keep(std::string("songlist-") + c.language + ".png");
    }

    // A run that ends at once, then the result screen in each language.
    game.services->PlayGame(std::make_shared<SongDataModel>(*game.services->GetSongModelWithId(148)),
                            GameMode::Normal, "songlist");
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::GamePlay);
    game.services->FinishGame();
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::Result);
    const Case results[] = {
        {"French", "Rejouer", "Liste des chansons"},
        {"Vietnamese", "Chơi lại", "Danh sách bài"},
    };
    for (const Case& c : results) {
        ASSERT_TRUE(LocationService::SetLanguage(c.language));
        h->Frame();
        EXPECT_TRUE(Showing(c.title)) << c.language;
        EXPECT_TRUE(Showing(c.next)) << c.language;
        EXPECT_TRUE(Showing(Localization::Get("result.best", "BEST"))) << c.language;
        ExpectEveryLabelFits(c.language);
        Keep(std::string("result-") + c.language + ".png");
    }
}

TEST(LanguageScript, TakesTheThreeShortNamesOnly) {
    EXPECT_TRUE(ParseGameScript("language fr\nlanguage vi\nlanguage en\n"));
    for (const char* bad : {"language\n", "language de\n", "language fr en\n"}) {
        auto steps = ParseGameScript(bad);
        ASSERT_FALSE(steps) << bad;
        EXPECT_EQ(steps.error(), "line 1: language en|vi|fr") << bad;
    }
}
