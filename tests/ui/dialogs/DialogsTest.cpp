// The confirm, settings and rating popups as the game builds them, and the view switcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/Localization.h"
#include "content/LocationService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/Toggle.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/ProfileSync.h"
#include "support/TempDir.h"
#include "ui/ConfirmPopupData.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/dialogs/ConfirmPopup.h"
#include "ui/dialogs/DialogLinks.h"
#include "ui/dialogs/DialogMessage.h"
#include "ui/dialogs/DialogScenes.h"
#include "ui/dialogs/RatePopUp.h"
#include "ui/dialogs/SettingPopup.h"
#include "ui/dialogs/ViewElement.h"
#include "ui/dialogs/ViewManager.h"
#include "ui/widgets/Button.h"

using platform::Node;
using platform::PlayerPrefs;

namespace {

// Keeps the addresses instead of opening a browser. It reports success, so the popups carry on as
// they would after a real opening.
struct RecordingOpener : platform::UrlOpener {
    std::vector<std::string> opened;
    platform::Status Open(const std::string& url) override {
        opened.push_back(url);
        return platform::Status::Ok();
    }
};

// Popups are created below the services node, which is why the tests look for them among its
// children.
struct Dialogs : testing::Test {
    TempDataDir data;
    platform::Engine engine;
    Node* services = Node::Create("Services");
    Tiny::PopupController* popups = nullptr;
    RecordingOpener opener;
    // Read while the fixture is built, before SetUp replaces it, so TearDown can put the old
    // opener back.
    platform::UrlOpener* previousOpener = platform::UrlOpener::Current();

    void SetUp() override {
        services->AddComponent<platform::ScreenManager>();
        popups = services->AddComponent<Tiny::PopupController>();
        // Popups are opened by name, so their scenes have to be registered before the first Popup
        // call.
        RegisterDialogScenes();
        platform::UrlOpener::SetCurrent(&opener);
    }
    void TearDown() override {
        UnregisterDialogScenes();
        // The current opener is global and points at a member of this fixture. It must be put back
        // before that member is destroyed.
        platform::UrlOpener::SetCurrent(previousOpener);
    }
    std::vector<std::string> Open() const { return popups->currentPopups(); }
    // A closing popup needs some frames before it leaves the open list. Half a second covers that.
    void Settle() { engine.RunSeconds(0.5f); }
};

struct Answers {
    std::vector<bool> got;
    std::function<void(bool)> Callback() {
        // The callback holds a pointer to this object, so the object must outlive every popup that
        // may still answer.
        return [this](bool v) { got.push_back(v); };
    }
};

TEST_F(Dialogs, ConfirmAnswersOnceAndCloses) {
    struct Case {
        bool twoButtons;
        bool confirm;  // tap the confirm button, else "No"
        std::vector<bool> answers;
    };
    // Only "Yes" answers true. The single "Ok" uses the same confirm button but answers false, so
    // a caller cannot read it as consent.
    const Case cases[] = {
        {false, true, {false}},  // "Ok" answers false
        {true, true, {true}},
        {true, false, {false}},
    };
    for (const Case& c : cases) {
        Answers a;
        popups->Popup(Tiny::PopupNames::Confirm,
                      ConfirmPopupData("Title", "Message", a.Callback(), c.twoButtons));
        auto* popup = services->GetComponentInChildren<Tiny::ConfirmPopup>();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->confirmTxt, nullptr);
        EXPECT_EQ(popup->title->text(), "Title");
        EXPECT_EQ(popup->message->text(), "Message");
        EXPECT_EQ(popup->confirmTxt->text(), c.twoButtons ? "Yes" : "Ok");
        EXPECT_EQ(popup->cancelBtn->node()->activeSelf(), c.twoButtons);
        // Two taps in one frame, the second on the way out.
        platform::Button* b = c.confirm ? popup->confirmBtn : popup->cancelBtn;
        b->Click();
        b->Click();
        // Checked before any frame runs: the answer is given inside the first click, and the
        // second click adds nothing.
        EXPECT_EQ(a.got, c.answers);
        Settle();
        EXPECT_TRUE(Open().empty());
    }
}

TEST_F(Dialogs, ConfirmDoubleTapClosesOnlyItself) {
    // Opened first, so that it lies under the confirm popup. An extra tap that closed whatever is
    // on top would close this one.
    popups->Popup(Tiny::PopupNames::Setting);
    Answers a;
    popups->Popup(Tiny::PopupNames::Confirm,
                  ConfirmPopupData("Sync", "Use the cloud copy?", a.Callback(), true));
    auto* popup = services->GetComponentInChildren<Tiny::ConfirmPopup>();
    popup->confirmBtn->Click();
    popup->cancelBtn->Click();
    // A third tap, on the button that already answered, must be ignored as well.
    popup->confirmBtn->Click();
    Settle();
    EXPECT_EQ(a.got, std::vector<bool>{true});
    EXPECT_EQ(Open(), std::vector<std::string>{"Setting"});
}

TEST_F(Dialogs, SharedRecordIsAnsweredAtMostOnce) {
    Answers a;
    // Both showings get the same shared record, so the second one meets a question that has
    // already been answered.
    auto record = std::make_shared<ConfirmPopupData>("T", "M", a.Callback(), true);
    popups->Popup(Tiny::PopupNames::Confirm, record);
    auto* popup = services->GetComponentInChildren<Tiny::ConfirmPopup>();
    popup->cancelBtn->Click();
    Settle();
    popups->Popup(Tiny::PopupNames::Confirm, record);
    // The pointer from the first showing is still good, because the popup's view is kept when it
    // closes and is shown again.
    popup->confirmBtn->Click();
    Settle();
    // Only the "No" of the first showing is there. The later tap on the confirm button closed the
    // popup without a second answer.
    EXPECT_EQ(a.got, std::vector<bool>{false});
    EXPECT_TRUE(Open().empty());
}

TEST_F(Dialogs, ConfirmWithoutCallbackAndTheBackKey) {
    popups->Popup(Tiny::PopupNames::Confirm, ConfirmPopupData("T", "M", nullptr, true));
    // With no callback there is nobody to tell, but the tap still has to close the popup.
    services->GetComponentInChildren<Tiny::ConfirmPopup>()->confirmBtn->Click();
    Settle();
    EXPECT_TRUE(Open().empty());

    // The back key is a "No": the asker is never left waiting.
    Answers a;
    popups->Popup(Tiny::PopupNames::Confirm, ConfirmPopupData("T", "M", a.Callback(), true));
    platform::ScreenManager::Instance()->HandleBackKey();
    Settle();
    EXPECT_EQ(a.got, std::vector<bool>{false});
    EXPECT_TRUE(Open().empty());

    // Other data leaves the view as it was.
    popups->Popup(Tiny::PopupNames::Confirm, std::string("not a record"));
    // "T" is left from the showing before, so a payload of another type did not overwrite it.
    EXPECT_EQ(services->GetComponentInChildren<Tiny::ConfirmPopup>()->title->text(), "T");
}

TEST_F(Dialogs, CloudSyncQuestionsOpenTheConfirmPopup) {
    // The sync code asks through this hook and not through the popup classes. It is checked first
    // because the next call goes through it.
    ASSERT_TRUE(ProfileSync::showConfirm);
    Answers a;
    ProfileSync::showConfirm("Account", "Link this device?", a.Callback(), true);
    EXPECT_EQ(Open(), std::vector<std::string>{"Confirm"});
    services->GetComponentInChildren<Tiny::ConfirmPopup>()->confirmBtn->Click();
    // No frames are run here: the answer arrives within the click, before the popup has closed.
    EXPECT_EQ(a.got, std::vector<bool>{true});
}

TEST_F(Dialogs, SettingsShowVersionAndSwitches) {
    popups->Popup(Tiny::PopupNames::Setting);
    auto* popup = services->GetComponentInChildren<Tiny::SettingPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->versionText->text(), std::string("v") + TILES_VERSION);
    // "{1} {0}" looks like a format string. It has to come out unchanged, so the version must not
    // be expanded again after it was put into the text. An empty version leaves only the "v".
    for (const char* version : {"2.10.3-beta+7", "{1} {0}", ""}) {
        popup->appVersion = version;
        // Activating again makes the popup read its values afresh, so it does not have to be
        // closed and reopened.
        popup->OnActived({});
        EXPECT_EQ(popup->versionText->text(), std::string("v") + version);
    }
    ASSERT_NE(popup->languageRow, nullptr);

    // Absent switches read as on; flipping stores and saves them.
    EXPECT_TRUE(popup->soundToggle->isOn());
    EXPECT_TRUE(popup->musicToggle->isOn());
    popup->soundToggle->SetIsOn(false);
    popup->musicToggle->SetIsOn(false);
    // Drops what is only in memory, so the checks below see what the switch really saved.
    PlayerPrefs::Reload();  // what was saved
    // The two keys run in opposite directions: for sound 1 means on, while for music 1 means off.
    // Both switches are off here, so 0 and 1 are stored.
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND_SETTING_OPT", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("CACHING_BG_SONG", -1), 1);
    popup->OnActived({});
    EXPECT_FALSE(popup->soundToggle->isOn());
    EXPECT_FALSE(popup->musicToggle->isOn());
    popup->soundToggle->SetIsOn(true);
    popup->musicToggle->SetIsOn(true);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND_SETTING_OPT", -1), 1);
    // Switched back on, the music key returns to 0, the mirror image of the sound key above.
    EXPECT_EQ(PlayerPrefs::GetInt("CACHING_BG_SONG", -1), 0);

    // Any value but 1 is sound off; any value above 0 is music off.
    PlayerPrefs::SetInt("SOUND_SETTING_OPT", 2);
    PlayerPrefs::SetInt("CACHING_BG_SONG", 5);
    popup->OnActived({});
    EXPECT_FALSE(popup->soundToggle->isOn());
    EXPECT_FALSE(popup->musicToggle->isOn());
}

// The label language is shared by the whole process, so the table is loaded at the start and
// cleared again at the end.
TEST_F(Dialogs, LanguageRowSwitchesEveryOpenLabel) {
    Localization::Clear();  // whatever an earlier test loaded
    // Tab-separated: the first row names the languages and each later row holds a key with one
    // text per language. The {0} in the version row is where the version goes.
    ASSERT_TRUE(
        Localization::Init("key\tEnglish\tFrench\n"
                           "settings.title\tSettings\tParamètres\n"
                           "settings.version\tv{0}\tv{0}\n"
                           "language.English\tEnglish\tAnglais\n"
                           "language.French\tFrench\tFrançais\n",
                           "English"));
    popups->Popup(Tiny::PopupNames::Setting);
    auto* popup = services->GetComponentInChildren<Tiny::SettingPopup>();
    // Looks up the first text in the popup on every call, so it returns the title as it stands at
    // that moment.
    auto title = [&] { return popup->node()->GetComponentInChildren<platform::Text>()->text(); };
    EXPECT_EQ(popup->languageText->text(), "English");
    // One tap moves to the next language in the table. With two languages the second tap comes
    // back to the first.
    popup->OnLanguageClicked();
    EXPECT_EQ(LocationService::Language(), "French");
    EXPECT_EQ(popup->languageText->text(), "Français");
    EXPECT_EQ(title(), "Paramètres");
    // The choice is stored as the language's column name and not as its translated label.
    EXPECT_EQ(PlayerPrefs::GetString(LocationService::LANGUAGE_SETTING), "French");
    popup->OnLanguageClicked();  // round again
    EXPECT_EQ(title(), "Settings");
    LocationService::SetLanguage("French");  // from elsewhere (the script's command): the row follows
    // Nobody tapped the row this time, so the open popup must have heard of the change itself.
    EXPECT_EQ(popup->languageText->text(), "Français");
    Localization::Clear();
}

TEST_F(Dialogs, SettingsLinksOpenTheirAddresses) {
    popups->Popup(Tiny::PopupNames::Setting);
    auto* popup = services->GetComponentInChildren<Tiny::SettingPopup>();
    // The order is privacy, terms, store. The last one is not an address, which makes the rate
    // link the failing case.
    popup->links = {"https://example.com/privacy", "https://example.com/terms", "not an address"};
    platform::LogCapture log;
    popup->OnPrivacyClicked();
    popup->OnTermClicked();
    popup->OnRateClicked();
    // The third tap leaves no entry: the address is refused before the opener is asked.
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{"https://example.com/privacy", "https://example.com/terms"}));
    EXPECT_TRUE(log.Contains("cannot open link: not a web address")) << "refused and logged, nothing shown";
}

TEST_F(Dialogs, RateStoresTheAnswerOnlyWhenRating) {
    popups->Popup(Tiny::PopupNames::Rating);
    auto* popup = services->GetComponentInChildren<Tiny::RatePopUp>();
    ASSERT_NE(popup, nullptr);
    popup->urlRateAndroid = "https://example.com/store";
    // "Later" only closes the popup. It stores nothing, so the player can be asked again, and it
    // opens no page.
    popup->LateTap();
    Settle();
    EXPECT_TRUE(Open().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("KeyRate"));
    EXPECT_TRUE(opener.opened.empty());

    popups->Popup(Tiny::PopupNames::Rating);
    popup->RateTap();
    Settle();
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/store"});
    // Read back from storage, because an answer kept only in memory would be lost at the next
    // start.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("KeyRate", 0), 1);
}

// ---- Views

struct Views : testing::Test {
    platform::Engine engine;
    Node* group = Node::Create("Group");
    ViewManager* manager = group->AddComponent<ViewManager>();
    std::vector<ViewElement*> views;
    // This node and the next stand outside the group, so only the settings view's own lists can
    // switch them.
    Node* withSettings = Node::Create("SettingsBadge");
    Node* hiddenBySettings = Node::Create("HomeBanner");

    void SetUp() override {
        views = {Add<ViewHome>(), Add<ViewSongList>(), Add<ViewSetting>()};
        // Shown together with the settings view; the list below works the other way round and
        // hides its nodes while that view is open.
        views[2]->subViewActive = {withSettings};
        views[2]->subViewInActive = {hiddenBySettings};
        manager->groupView = group;
        manager->panelViews = views;
    }
    template <class T>
    T* Add() {
        // The node is created below the group that the manager switches on and off as a whole.
        return Node::Create("View", group)->AddComponent<T>();
    }
    // The flags come in the order home, song list, settings, whichever view is current.
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (ViewElement* v : views) out.push_back(v->node()->activeSelf());
        return out;
    }
};

TEST_F(Views, IdsDefaultToTheClassName) {
    EXPECT_EQ(views[0]->viewID, "ViewHome");
    EXPECT_EQ(views[1]->viewID, "ViewSongList");
    EXPECT_EQ(ViewManager::instance, manager);
}

TEST_F(Views, SwitchingRules) {
    manager->ShowView("ViewSongList");
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    // There was no view before the first one, so there is nothing to go back to.
    EXPECT_EQ(manager->lastView, "");
    manager->ShowView("ViewSetting");
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(withSettings->activeSelf());
    EXPECT_FALSE(hiddenBySettings->activeSelf());
    EXPECT_EQ(manager->lastView, "ViewSongList");

    // The current view again changes nothing.
    views[1]->node()->SetActive(true);
    manager->ShowView("ViewSetting");
    EXPECT_EQ(manager->lastView, "ViewSongList");
    // This view was switched on by hand just before. It is still on, so showing the current view
    // again returned early and did not run the switch a second time.
    EXPECT_TRUE(views[1]->node()->activeSelf());

    manager->BackToLastView();
    EXPECT_EQ(manager->currentView, "ViewSongList");
    // Going back uses up the remembered view. If it stored the settings view instead, two steps
    // back would swing between the same two views.
    EXPECT_EQ(manager->lastView, "");
    EXPECT_FALSE(withSettings->activeSelf());
    // Leaving the settings view undoes both of its lists: the badge goes off and the banner comes
    // back.
    EXPECT_TRUE(hiddenBySettings->activeSelf());

    // Nothing to go back to: home.
    manager->BackToLastView();
    EXPECT_EQ(manager->currentView, "ViewHome");
    EXPECT_EQ(manager->lastView, "");

    manager->HideAllView();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(group->activeSelf());
    // Hiding everything remembers the view that was open, so it is still possible to go back to
    // it.
    EXPECT_EQ(manager->lastView, "ViewHome");
    EXPECT_EQ(manager->currentView, "");
    manager->ShowView("ViewSetting");
    // Hiding switched the whole group off, so showing a view has to switch the group on again or
    // the view would stay invisible.
    EXPECT_TRUE(group->activeSelf());
}

TEST_F(Views, BlockedViewKeepsTheEarlierLastView) {
    views[2]->blockCacheLastView = true;
    manager->ShowView("ViewHome");
    manager->ShowView("ViewSongList");
    manager->ShowView("ViewSetting");
    // Opening the blocked view does not record the view being left. Without the flag this would be
    // "ViewSongList".
    EXPECT_EQ(manager->lastView, "ViewHome");
    EXPECT_EQ(manager->currentView, "ViewSetting");
}

TEST_F(Views, ClipsPlayOnTheAnimator) {
    auto* anim = views[1]->node()->AddComponent<ViewAnimator>();
    std::vector<std::string> played;
    // Builds a clip that notes its name when it is played and then returns a short tween. The list
    // is held by reference and so must outlive the clip; the name is a literal.
    auto clip = [&](const char* name) {
        return ViewClip{name, [&played, name](Node* n) {
                            played.push_back(name);
                            return platform::Tween::Scale(n, 1.0f, 0.2f);
                        }};
    };
    views[1]->anim = anim;
    views[1]->show = clip("in");
    manager->ShowView("ViewSongList");
    // The clip's tween lasts 0.2 s and no frame has run, so it must still be playing.
    EXPECT_TRUE(anim->isPlaying());
    manager->ShowView("ViewHome");  // no hide clip: nothing new plays
    views[1]->hide = clip("out");
    manager->ShowView("ViewSongList");
    manager->ShowView("ViewHome");
    // Opening the list plays "in", the first way home plays nothing, opening it again plays "in",
    // and the second way home plays "out".
    EXPECT_EQ(played, (std::vector<std::string>{"in", "in", "out"}));
    EXPECT_EQ(anim->clip()->name, "out");
}

TEST_F(Views, MessageDialogOnlyTogglesItself) {
    auto* dialog = Add<ViewMessageDialog>();
    dialog->subViewActive = {withSettings};
    // Starts switched off, so a dialog that handled its sub views would be caught switching it on.
    withSettings->SetActive(false);
    dialog->SetViewState(true);
    EXPECT_TRUE(dialog->node()->activeSelf());
    EXPECT_FALSE(withSettings->activeSelf());
}

TEST_F(Views, DialogMessageHidesAfterTwoSecondsOfRealTime) {
    auto* dialog = Add<DialogMessage>();
    platform::Time::timeScale = 0;  // the game paused: still hides
    dialog->SetViewState(true);
    engine.RunSeconds(1.0f);
    // The hides are not cancelled by a new showing. The first is due at 2.0 s and this second one
    // at 3.0 s, counted from the first showing.
    dialog->SetViewState(true);  // a second showing schedules a second hide
    engine.RunSeconds(1.05f);
    EXPECT_FALSE(dialog->node()->activeSelf()) << "the first hide ran";
    // Shown again at 2.05 s, so its own hide is due at 4.05 s. The check after the next 0.97 s
    // falls at 3.02 s, where only the hide due at 3.0 s can have closed it.
    dialog->SetViewState(true);
    engine.RunSeconds(0.97f);
    EXPECT_FALSE(dialog->node()->activeSelf()) << "the second hide ran too";
    // The time scale is global, so it is set back for the tests that follow.
    platform::Time::timeScale = 1;
}

}  // namespace

namespace {

TEST(DialogLinks, BuildSettingsWithEnvironmentOverrides) {
    // Read before the variable is set, so there is something to compare the addresses without an
    // override against.
    const DialogLinks built = DialogLinks::FromSettings();
    for (const std::string& url : {built.privacy, built.terms, built.store})
        EXPECT_TRUE(platform::IsWebAddress(url)) << url;
    setenv("TILES_TERMS_URL", "https://terms.example.org/", 1);
    EXPECT_EQ(DialogLinks::FromSettings().terms, "https://terms.example.org/");
    // An override replaces only its own address; the others keep their build settings.
    EXPECT_EQ(DialogLinks::FromSettings().privacy, built.privacy);
    unsetenv("TILES_TERMS_URL");
}

}  // namespace
