// A song row filled on its own, without a session: the badge for piano and guitar songs, and what a
// recycled row shows once it is refilled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Templates.h"
#include "platform/render/Text.h"
#include "support/RenderHarness.h"
#include "ui/VisualState.h"
#include "ui/songlist/ItemSongGUI.h"
#include "ui/songlist/SonglistScene.h"
#include "ui/widgets/ScrollText.h"
#include "ui/widgets/StarCrownLayout.h"

using namespace platform;

namespace {

struct SongRow : testing::Test {
    RenderHarness h;
    ItemSongGUI* row = nullptr;

    void SetUp() override {
        // Has to come first: it registers the template that Instantiate looks up by name. TearDown
        // takes it out again for the next test.
        RegisterSonglistScreen();
        Node* n = Templates::Instantiate("SongList/ItemSongGUI", h.AddCanvas()->node());
        ASSERT_NE(n, nullptr);
        row = n->GetComponent<ItemSongGUI>();
    }
    void TearDown() override { UnregisterSonglistScreen(); }

    // Every song gets the same id, name and price, so a change in what the row shows comes from
    // the type, the locations or the index, and a refill cannot be recognised by the id.
    static std::shared_ptr<const SongDataModel> Song(std::string type, std::vector<std::string> locations) {
        auto s = std::make_shared<SongDataModel>();
        s->id = 7;
        s->songName = std::string("Song seven");
        s->author = std::string("Someone");
        s->typeData = std::move(type);
        s->typeValue = 25;
        s->location = std::move(locations);
        return s;
    }
};

TEST_F(SongRow, InfoBadgeShowsGuitarOverPianoOverAnythingElse) {
    struct Case {
        std::vector<std::string> locations;
        int state;
    };
    // The order of the locations does not count: guitar gives 2 whether it comes second or first,
    // piano without guitar gives 1 even after another tag, and other tags or an empty list give 0.
    const std::vector<Case> cases = {
        {{"piano", "guitar"}, 2}, {{"guitar", "hot"}, 2}, {{"hot", "piano"}, 1}, {{"hot", "mp3"}, 0}, {{}, 0},
    };
    for (const Case& c : cases) {
        row->ItemSongUpdate(Song("free", c.locations), 0);
        EXPECT_EQ(row->infoVS->state, c.state) << testing::PrintToString(c.locations);
    }
}

TEST_F(SongRow, RefillShowsTheNewSongAndTheFreeReviveEntryHidesTheSongsParts) {
    // The index counts from zero and the label from one, so 4 shows as 5; the price is typeValue
    // 25 with an x before it.
    row->ItemSongUpdate(Song("diamond", {"hot"}), 4);
    h.Frame();
    EXPECT_EQ(row->index->text(), "5");
    EXPECT_EQ(row->priceT->text(), "x25");
    EXPECT_EQ(row->songName->text(), "Song seven");
    EXPECT_TRUE(row->groupLock->activeSelf());  // no profile: nothing is bought
    EXPECT_EQ(row->lockVS->stateName(), "diamond");
    EXPECT_FALSE(row->starLayout->node()->activeSelf());  // no best result

    row->ItemSongUpdate(Song("ads", {"hot"}), 5);
    EXPECT_EQ(row->lockVS->stateName(), "ads");
    EXPECT_FALSE(row->groupGetFreeRevive->activeSelf());

    row->ItemSongUpdate(Song(ItemSongGUI::FREE_REVIVE_TYPE, {"hot"}), 6);
    EXPECT_TRUE(row->groupGetFreeRevive->activeInHierarchy());
    // Asked of the whole hierarchy, because a part may be hidden by a parent being off while its
    // own flag is still on.
    EXPECT_FALSE(row->groupLock->activeInHierarchy());
    EXPECT_FALSE(row->groupUnlock->activeInHierarchy());
    EXPECT_FALSE(row->songName->node()->activeInHierarchy());
    EXPECT_EQ(row->m_index, 5);  // the entry keeps the row number it had
    row->PlayBtnClick();         // no ad manager here: nothing, and no run starts

    // The same row must bring back what the entry hid. A free song counts as unlocked without a
    // profile, unlike the diamond one above.
    row->ItemSongUpdate(Song("free", {"hot"}), 7);
    EXPECT_TRUE(row->groupUnlock->activeInHierarchy());
    EXPECT_FALSE(row->groupGetFreeRevive->activeSelf());
}

}  // namespace
