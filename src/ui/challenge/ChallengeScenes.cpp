#include "ui/challenge/ChallengeScenes.h"

#include "content/LocalizedText.h"
#include "online/ChallengeMe.h"
#include "online/ChallengeScrollView.h"
#include "online/ItemChallenge.h"
#include "platform/core/Templates.h"
#include "platform/listview/ListView.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/screens/Scenes.h"
#include "session/GameServices.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/challenge/ChallengePopUp.h"
#include "ui/challenge/ChallengeScreen.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/InputField.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Text;
using platform::TextAnchor;
using namespace uikit;

namespace {

constexpr const char* kRowTemplate = "Challenge/ItemChallenge";
constexpr Color kRow{1, 1, 1, 1};
constexpr Color kSoft{0.45f, 0.46f, 0.52f, 1};
constexpr Color kField{0.92f, 0.92f, 0.95f, 1};

Text* LeftLabel(Node* parent, const std::string& text, platform::Vec2 pos, float size, Color color,
                float width) {
    // Both are set: the anchor places the label's box, the alignment the glyphs inside it, so a
    // short text still starts at pos.x.
    Text* t = Label(parent, text, pos, size, color, AnchorPreset::MiddleLeft, width);
    t->SetAlignment(TextAnchor::MiddleLeft);
    return t;
}

// One table row: place, name with the motto under it, score on the right.
Node* BuildItemChallenge(Node* parent) {
    Node* n = Node::Create("ItemChallenge", parent);
    n->AddComponent<platform::RectTransform>();
    auto* row = n->AddComponent<ItemChallenge>();
    // The negative sizes shrink the stretched card: 20 units stay free at either side and 10 above
    // and below, which keeps neighbouring cards apart.
    Node* card = Rect(n, "Card", {0, 0}, {-40, -20}, AnchorPreset::StretchAll);
    Panel(card, kRow, 28);
    row->index = Label(card, "", {20, 0}, 60, kAccent, AnchorPreset::MiddleLeft, 140);
    // With the list 1080 wide the card has 1040: the place ends at 20 + 140 = 160, name and motto
    // run from 180 to 740, and the score takes 760 to 1000. Widening one column means moving the
    // next.
    row->name = LeftLabel(card, "", {180, 26}, 50, kInk, 560);
    row->sub = LeftLabel(card, "", {180, -34}, 36, kSoft, 560);
    row->score = Label(card, "", {-40, 0}, 52, kInk, AnchorPreset::MiddleRight, 240);
    row->score->SetAlignment(TextAnchor::MiddleRight);
    return n;
}

Node* BuildChallenge(Node* parent) {
    Node* root = ScreenRoot(SceneConstant::Challenge, parent, kPaper);
    auto* screen = root->AddComponent<ChallengeScreen>();
    // Under the menu's top bar, which covers the screen's top 150 units.
    LocalizedText::Attach(Label(root, "<b>Challenge</b>", {0, -190}, 80, kInk, AnchorPreset::TopCenter),
                          "challenge.title");
    screen->songTxt = Label(root, "", {0, -285}, 48, kAccent, AnchorPreset::TopCenter, 1000);

    Node* meNode = Rect(root, "me", {0, -370}, {1000, 150}, AnchorPreset::TopCenter);
    Panel(meNode, kInk, 32);
    auto* me = meNode->AddComponent<ChallengeMe>();
    me->indexTxt = Label(meNode, "-", {20, 0}, 64, Color::white(), AnchorPreset::MiddleLeft, 140);
    me->nameTxt = LeftLabel(meNode, "Play to get on the table", {180, 0}, 50, Color::white(), 780);
    // Follows the language only until the player's own entry takes the label over.
    screen->meNone = LocalizedText::Attach(me->nameTxt, "challenge.me_none");
    screen->me = me;

    Node* list = Rect(root, "list", {0, -550}, {1080, 1040}, AnchorPreset::TopCenter);
    // With the pivot on the top edge, -550 is where the list begins, and its 1040 units reach down
    // to 1590 below the screen's top.
    list->GetComponent<platform::RectTransform>()->pivot = {0.5f, 1};
    Panel(list, {0, 0, 0, 0});  // takes the drags between rows
    // The screen hands the table to this component, which gets the ListView beside it on the node
    // and the row template by name.
    auto* scroll = list->AddComponent<ChallengeScrollView>();
    scroll->scroller = list->AddComponent<platform::ListView>();
    scroll->cellViewPrefab = kRowTemplate;
    screen->scrollCtrl = scroll;

    Node* loading = Rect(root, "loading", {0, 0}, {1000, 120});
    LocalizedText::Attach(Label(loading, "Loading the table...", {0, 0}, 52, kSoft), "challenge.loading");
    screen->loading = loading;

    platform::Button* play = LocalizedText::AttachButton(
        MakeButton(root, "Play the challenge", {90, 150}, {640, 140}, kAccent, AnchorPreset::BottomCenter),
        "challenge.play");
    play->node()->name = "btnChallenge";
    // The lambda can hold a raw pointer because the button lives under the node that carries the
    // screen component.
    play->onClick.Add(screen, [screen] { screen->PlaySongChallenge(); });
    screen->btnChallenge = play->node();
    // Until the table is in, only the loading line shows.
    play->node()->SetActive(false);
    list->SetActive(false);
    LocalizedText::AttachButton(
        MakeButton(root, "Back", {-390, 150}, {240, 140}, kInk, AnchorPreset::BottomCenter), "challenge.back")
        ->onClick.Add(screen, [] {
            if (GameServices* s = GameServices::instance) s->GoHome();
        });
    return root;
}

// A text field whose hint follows the language.
platform::InputField* Field(Node* parent, const char* name, const std::string& hint, const char* hintKey,
                            float y, int limit) {
    Node* box = Rect(parent, name, {0, y}, {800, 120});
    Panel(box, kField, 24);
    auto* field = box->AddComponent<platform::InputField>();
    // Typed text and hint share one place and width, so the hint stands exactly where typing
    // begins; 30 + 740 leaves 30 units free on the right of the 800 box as well.
    field->textComponent = LeftLabel(box, "", {30, 0}, 48, kInk, 740);
    field->placeholder = LeftLabel(box, hint, {30, 0}, 48, kSoft, 740);
    LocalizedText::Attach(field->placeholder, hintKey);
    field->characterLimit = limit;
    return field;
}

Node* BuildChallengePopUp(Node* parent) {
    Node* root = ScreenRoot(SceneConstant::PopUpChallenge, parent, {0, 0, 0, 0.55f});
    auto* popup = root->AddComponent<ChallengePopUp>();
    Node* panel = Rect(root, "Panel", {0, 0}, {920, 940});
    Panel(panel, Color::white(), 40);
    LocalizedText::Attach(Label(panel, "<b>Challenge</b>", {0, 360}, 72, kInk), "challenge.title");
    LocalizedText::Attach(LeftLabel(panel, "Your name", {60, 256}, 40, kSoft, 800), "challenge.name_hint");
    // The server's limits: 24 characters of name, 60 of motto.
    popup->i_name = Field(panel, "i_name", ChallengePopUp::kDefaultName, "challenge.anonymous", 160, 24);
    LocalizedText::Attach(LeftLabel(panel, "Your motto", {60, 56}, 40, kSoft, 800), "challenge.motto_hint");
    // The hints are display text that follows the language; for an empty field OnChallengeTap
    // sends the constants themselves, whatever the language.
    popup->i_dec = Field(panel, "i_dec", ChallengePopUp::kDefaultSub, "challenge.default_motto", -40, 60);
    LocalizedText::AttachButton(MakeButton(panel, "Play", {0, -220}, {640, 140}, kAccent), "challenge.go")
        ->onClick.Add(popup, [popup] { popup->OnChallengeTap(); });
    LocalizedText::AttachButton(MakeButton(panel, "Close", {0, -380}, {640, 110}, kInk), "challenge.close")
        ->onClick.Add(popup, [] {
            if (ScreenTransition* t = ScreenTransition::Instance()) t->ClosePopUp();
        });
    return root;
}

}  // namespace

void RegisterChallengeScenes() {
    platform::Templates::Register(kRowTemplate, BuildItemChallenge);
    platform::Scenes::Register(SceneConstant::Challenge, BuildChallenge);
    platform::Scenes::Register(SceneConstant::PopUpChallenge, BuildChallengePopUp);
}

// Takes back the names registered above; a scene added there needs its line here too.
void UnregisterChallengeScenes() {
    platform::Templates::Unregister(kRowTemplate);
    platform::Scenes::Unregister(SceneConstant::Challenge);
    platform::Scenes::Unregister(SceneConstant::PopUpChallenge);
}
