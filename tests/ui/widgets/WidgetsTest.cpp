// The general widgets: press feedback, spinner, width scaling and the star/crown strip.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "ui/widgets/InteractionEffect.h"
#include "ui/widgets/Rotator.h"
#include "ui/widgets/Scale2DObject.h"
#include "ui/widgets/StarCrowState.h"
#include "ui/widgets/StarCrownLayout.h"

using platform::Node;

TEST(InteractionEffect, PressShrinksReleaseAndExitSpringBack) {
    platform::Engine engine;
    Node* button = Node::Create("Button");
    // The scale has to be set before the component is added, because the effect takes its origin
    // from the node's scale at that point, as the check on originScale shows.
    button->localScale = {2, 2, 2};
    auto* effect = button->AddComponent<InteractionEffect>();
    EXPECT_EQ(effect->originScale, platform::Vec3(2, 2, 2));

    effect->ResetEffect();  // no press yet: nothing to undo
    engine.RunSeconds(0.2f);
    EXPECT_EQ(button->localScale, platform::Vec3(2, 2, 2));

    platform::PointerEventData e;
    effect->OnPointerDown(e);
    engine.RunSeconds(0.2f);
    // The pressed scale is an absolute 0.9 on each axis, not a fraction of the origin: with an
    // origin of 2, a relative shrink would give 1.8.
    EXPECT_EQ(button->localScale, platform::Vec3(0.9f, 0.9f, 0.9f));
    effect->OnPointerExit(e);
    engine.RunSeconds(0.2f);
    EXPECT_EQ(button->localScale, platform::Vec3(2, 2, 2));
    EXPECT_FALSE(effect->doingEffect);

    // A press cut short by a release: back to the origin, not stuck half way.
    effect->OnPointerDown(e);
    engine.RunSeconds(0.05f);
    effect->OnPointerUp(e);
    engine.RunSeconds(0.2f);
    EXPECT_EQ(button->localScale, platform::Vec3(2, 2, 2));

    // The button is back at its origin here, so an unchanged scale shows that a press of type None
    // starts nothing.
    effect->effectType = InteractionEffect::Type::None;
    effect->OnPointerDown(e);
    engine.RunSeconds(0.2f);
    EXPECT_EQ(button->localScale, platform::Vec3(2, 2, 2));
    EXPECT_FALSE(effect->doingEffect);

    // Shown again after a press left it small: back to the origin at once.
    effect->effectType = InteractionEffect::Type::Scale;
    effect->OnPointerDown(e);
    engine.RunSeconds(0.2f);
    // No release is sent and the engine does not run again after this, so the toggle itself has to
    // restore the scale, without an animation.
    button->SetActive(false);
    button->SetActive(true);
    EXPECT_EQ(button->localScale, platform::Vec3(2, 2, 2));
}

TEST(Rotator, TurnsAtItsSpeedAndStillAtZero) {
    platform::Engine engine;
    auto* spinner = Node::Create("Spinner")->AddComponent<Rotator>();
    // The speed is still at its default here, and the exact comparison with zero holds only if
    // that default adds no rotation.
    engine.RunSeconds(1.0f);
    EXPECT_EQ(spinner->node()->localRotation, 0.0f);
    spinner->speed = 90.0f;
    engine.RunSeconds(1.0f);
    // One second at speed 90 adds 90 to a rotation that was still 0; the tolerance allows for
    // rounding over the run.
    EXPECT_NEAR(spinner->node()->localRotation, 90.0f, 0.01f);
}

TEST(Scale2DObject, ScalesByHowMuchWiderThanTheReferenceTheScreenIs) {
    // The factor is the screen's width over height divided by the reference ratio: 1080 / 1920 =
    // 0.5625, and 0.5625 / 0.4864865 is about 1.156.
    EXPECT_NEAR(Scale2DObject::Factor(1080, 1920, 0.4864865f), 1.156f, 1e-3f);  // 9 : 16
    EXPECT_NEAR(Scale2DObject::Factor(1080, 2220, 0.4864865f), 1.0f, 1e-5f);    // 9 : 18.5
    // A zero width or a zero reference gives the neutral factor 1, so content is neither collapsed
    // to nothing nor scaled by a division by zero.
    EXPECT_EQ(Scale2DObject::Factor(0, 1920, 0.4864865f), 1.0f);
    EXPECT_EQ(Scale2DObject::Factor(1080, 1920, 0.0f), 1.0f);
}

TEST(StarStrip, ShowsStarsUpToThreeThenCrowns) {
    platform::Engine engine;
    // Two blank sprites are enough, since the test tells lit from dim by which object an image
    // points to.
    auto lit = std::make_shared<platform::Sprite>(), dim = std::make_shared<platform::Sprite>();
    platform::Node* root = platform::Node::Create("Strip");
    auto* layout = root->AddComponent<StarCrownLayout>();
    auto bar = [&](const char* name) {
        auto* state = platform::Node::Create(name, root)->AddComponent<StarCrowState>();
        state->sActive = lit;
        state->sInactive = dim;
        for (int i = 0; i < 3; ++i)
            state->rdr.push_back(platform::Node::Create("i", state->node())->AddComponent<platform::Image>());
        return state;
    };
    layout->starBar = bar("Stars");
    layout->crownBar = bar("Crowns");
    auto litCount = [&](StarCrowState* s) {
        int n = 0;
        for (platform::Image* img : s->rdr) n += img->sprite == lit ? 1 : 0;
        return n;
    };
    struct Case {
        int star;
        bool crowns;
        int lit;
    };
    // Up to 3 the star bar shows the count itself; above that the crown bar shows the count minus
    // 3, so 4 lights one crown and 6 lights three. Zero keeps the star bar visible with nothing
    // lit.
    const Case cases[] = {{0, false, 0}, {1, false, 1}, {3, false, 3}, {4, true, 1}, {6, true, 3}};
    // All cases share one layout, so going from 3 to 4 also checks that the star bar is switched
    // off when the crowns appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        layout->ShowStar(c.star);
        EXPECT_TRUE(root->activeSelf());
        EXPECT_EQ(layout->crownBar->node()->activeSelf(), c.crowns);
        EXPECT_EQ(layout->starBar->node()->activeSelf(), !c.crowns);
        EXPECT_EQ(litCount(c.crowns ? layout->crownBar : layout->starBar), c.lit);
    }
    // Hiding acts on the strip's root, which is the parent of both bars.
    layout->HideStarBar();
    EXPECT_FALSE(root->activeSelf());
}
