// The booted game switched between English, French and Vietnamese while a screen or popup is open
// (the song list, the result, the challenge screen and its popup): it is re-labelled at once and
// every label still fits its box. TILES_SCREENSHOT_DIR keeps the
// frames as PNG files.
#include <gtest/gtest.h>

#include <vector>

#include "app/GameScript.h"
#include "content/Localization.h"
#include "content/LocationService.h"
#include "online/APIClient.h"
#include "online/ChallengeData.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenController.h"
#include "platform/screens/ScreenManager.h"
#include "platform/serial/Json.h"
#include "session/GameServices.h"
#include "support/BootedGame.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/challenge/ChallengeScreen.h"

namespace {

struct Languages : BootedGame {
    // The texts of the top popup, or of the screen when none is open.
    std::vector<platform::Text*> ScreenTexts() {
        std::vector<platform::Text*> texts;
        platform::ScreenManager::Instance()->Top()->node()->GetComponentsInChildren(texts);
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
    // Switches while the screen stays open: it shows `texts` at once, every label fitting.
    void SwitchAndExpect(const std::string& language, const std::vector<std::string>& texts,
                         const std::string& shot) {
        ASSERT_TRUE(LocationService::SetLanguage(language));
        h->Frame();
        for (const std::string& text : texts) EXPECT_TRUE(Showing(text)) << language << ": " << text;
        ExpectEveryLabelFits(language);
        Keep(shot + "-" + language + ".png");
    }
};

}  // namespace

TEST_F(Languages, SwitchRelabelsTheOpenScreensAndPopupAndEveryLabelFits) {
    h->engine.RunSeconds(1.5f);
    ASSERT_EQ(Screen(), SceneConstant::Songlist);
    ASSERT_TRUE(Localization::inited);
    EXPECT_TRUE(Showing("<b>Songlist</b>"));
    // The title, the rows' play buttons and the home tab.
    SwitchAndExpect("French", {"<b>Liste des chansons</b>", "Jouer", "Accueil"}, "songlist");
    SwitchAndExpect("Vietnamese", {"<b>Danh sách bài hát</b>", "Chơi", "Trang chủ"}, "songlist");
    SwitchAndExpect("English", {"<b>Songlist</b>", "Play", "Home"}, "songlist");

    // A run that ends at once, then the result screen in each language.
    game.services->PlayGame(std::make_shared<SongDataModel>(*game.services->GetSongModelWithId(148)),
                            GameMode::Normal, "songlist");
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::GamePlay);
    game.services->FinishGame();
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::Result);
    SwitchAndExpect("French", {"Rejouer", "Liste des chansons", "RECORD"}, "result");
    SwitchAndExpect("Vietnamese", {"Chơi lại", "Danh sách bài", "KỶ LỤC"}, "result");

    // The challenge screen while its table is still coming, then with the player's own entry in it,
    // which a switch leaves as it is.
    ASSERT_TRUE(LocationService::SetLanguage("English"));
    ScreenTransition::Instance()->ChangeScreen(SceneConstant::Challenge, false);
    h->engine.RunSeconds(0.5f);
    ASSERT_EQ(Screen(), SceneConstant::Challenge);
    SwitchAndExpect(
        "French", {"<b>Défi</b>", "Chargement du classement...", "Jouez pour entrer au classement", "Retour"},
        "challenge-loading");
    auto* screen = dynamic_cast<ChallengeScreen*>(platform::ScreenManager::Instance()->screenController());
    ASSERT_NE(screen, nullptr);
    screen->OnDataReceived(
        platform::ToJsonText(ChallengeData{"2026-12-25", 148, {{APIClient::GetID(), "Ann", "hi", 700}}}));
    h->Frame();
    SwitchAndExpect("Vietnamese", {"<b>Thử thách</b>", "Chơi thử thách", "Ann: 700", "Quay lại"},
                    "challenge");

    // Its popup, the fields empty so their hints show.
    screen->PlaySongChallenge();
    h->engine.RunSeconds(0.5f);
    ASSERT_EQ(platform::ScreenManager::Instance()->popupNames(),
              std::vector<std::string>{SceneConstant::PopUpChallenge});
    SwitchAndExpect("French",
                    {"<b>Défi</b>", "Votre nom", "Anonyme", "Votre devise", "On joue...", "Jouer", "Fermer"},
                    "challenge-popup");
    SwitchAndExpect("Vietnamese", {"<b>Thử thách</b>", "Tên của bạn", "Ẩn danh", "Chơi", "Đóng"},
                    "challenge-popup");
}

TEST(LanguageScript, TakesTheThreeShortNamesOnly) {
    EXPECT_TRUE(ParseGameScript("language fr\nlanguage vi\nlanguage en\n"));
    for (const char* bad : {"language\n", "language de\n", "language fr en\n"}) {
        auto steps = ParseGameScript(bad);
        ASSERT_FALSE(steps) << bad;
        EXPECT_EQ(steps.error(), "line 1: language en|vi|fr") << bad;
    }
}
