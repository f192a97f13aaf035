/*
 * Exercises asset loading against a temporary root folder that each fixture test fills with its
 * own files. Load takes a path relative to that root, gives null with a logged warning when it
 * can't deliver, and hands back the same sprite on a repeated request, while LoadOptionalSprite
 * keeps quiet about a missing picture. The root and the image codec are process-wide, so tests
 * that change them put them back. Two tests without the fixture cover the order of the search
 * roots and the default font.
 */
#include <gtest/gtest.h>

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Sprite.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/storage/File.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

struct ResourcesFixture : testing::Test {
    TempDir dir;
    void SetUp() override {
        // Goes first because the tests call through ImageCodec::Current() without a null check.
        InstallDesktopGraphics();
        ASSERT_TRUE(File::CreateDirectories(dir / "Sprites").ok());
        ASSERT_TRUE(File::CreateDirectories(dir / "tables").ok());
        Resources::SetRootForTesting(dir.path());
    }
    // The temporary folder dies with the fixture, so the root must not keep pointing at it for
    // later tests.
    void TearDown() override { Resources::SetRootForTesting({}); }
};

TEST_F(ResourcesFixture, LoadsByPathWithoutExtensionAndCaches) {
    ASSERT_TRUE(File::WriteAtomic(dir / "tables/songs.txt", "id\tname\n1\tOde\n").ok());
    Bitmap b(3, 2);
    // Only the last pixel of a 3 by 2 picture is set, so swapped sides or a wrong row stride would
    // show up when it is read back.
    b.At(2, 1)[0] = 200;
    b.At(2, 1)[3] = 255;
    ASSERT_TRUE(ImageCodec::Current()->SavePng(b, dir / "Sprites/tile.png").ok());

    auto text = Resources::Load<TextAsset>("tables/songs");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "id\tname\n1\tOde\n");
    EXPECT_EQ(text->name, "songs");
    EXPECT_EQ(Resources::Load<TextAsset>("tables/songs.txt")->text, text->text);  // extension given

    auto sprite = Resources::Load<Sprite>("Sprites/tile");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->bitmap.width, 3);
    EXPECT_EQ(sprite->bitmap.height, 2);
    EXPECT_EQ(sprite->bitmap.At(2, 1)[0], 200);
    // Compares pointers, not pixels: the second load must return the very same object.
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/tile"), sprite);
}

TEST_F(ResourcesFixture, MissingBrokenOrEscapingPathsGiveNullAndAWarning) {
    ASSERT_TRUE(File::WriteAtomic(dir / "Sprites/broken.png", "not a png").ok());
    // This file really exists one level above the root, where two of the bad paths below lead, so
    // a null result shows that the path was refused and not merely that nothing was found.
    ASSERT_TRUE(File::WriteAtomic(dir.path() + "/../tiles-outside.txt", "secret").ok());
    LogCapture log;
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/none"), nullptr);
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/broken"), nullptr);
    EXPECT_EQ(Resources::Load<Font>("fonts/none"), nullptr);
    for (const char* bad : {"../tiles-outside", "/etc/hostname", "", "tables/../../tiles-outside"})
        EXPECT_EQ(Resources::Load<TextAsset>(bad), nullptr) << bad;
    EXPECT_TRUE(log.Contains("no sprite at \"Sprites/none\""));
    EXPECT_TRUE(log.Contains("bad image"));
    // One warning for each of the four bad paths, the empty one included.
    EXPECT_EQ(log.Count("no text asset"), 4u);
    File::Remove(dir.path() + "/../tiles-outside.txt");
}

TEST_F(ResourcesFixture, OptionalSpritesAreQuietlyNoneWhenMissingOrUndecodable) {
    ASSERT_TRUE(ImageCodec::Current()->SavePng(Bitmap(2, 2), dir / "Sprites/art.png").ok());
    ASSERT_TRUE(File::WriteAtomic(dir / "Sprites/broken.png", "not a png").ok());
    LogCapture log;
    EXPECT_NE(Resources::LoadOptionalSprite("Sprites/art"), nullptr);
    EXPECT_EQ(Resources::LoadOptionalSprite("Sprites/none"), nullptr);
    EXPECT_EQ(Resources::LoadOptionalSprite(""), nullptr);
    EXPECT_FALSE(log.Contains("no sprite")) << "a missing optional picture is no warning";
    ImageCodec* codec = ImageCodec::Current();
    // The same picture loaded a few lines above, yet without a codec the answer is null. The codec
    // must be back before the broken file is tried, since its warning comes from a decoding
    // attempt.
    ImageCodec::SetCurrent(nullptr);  // a headless host
    EXPECT_EQ(Resources::LoadOptionalSprite("Sprites/art"), nullptr) << "nothing decoded";
    ImageCodec::SetCurrent(codec);
    EXPECT_EQ(Resources::LoadOptionalSprite("Sprites/broken"), nullptr);
    EXPECT_TRUE(log.Contains("bad image")) << "an installed but broken picture is still reported";
}

TEST(Resources, SearchesTheEnvironmentFolderFirstThenTheRepository) {
    TempDir dir;
    ASSERT_TRUE(File::WriteAtomic(dir / "hello.txt", "from env").ok());
    setenv("TILES_ASSETS_DIR", dir.path().c_str(), 1);
    const auto roots = Resources::Roots();
    // Unset before the first assertion, so a failing one can't leave the variable behind for other
    // tests.
    unsetenv("TILES_ASSETS_DIR");
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots.front(), dir.path());
    EXPECT_EQ(roots.back(), std::string(TILES_SOURCE_DIR) + "/assets");
}

TEST(Fonts, DefaultFontCoversLatinAndHasACjkFallback) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    // The order matters: the fallback is looked for at the end of the list, behind at least one
    // other file.
    ASSERT_GE(font->files.size(), 2u);
    EXPECT_NE(font->files.back().find("wqy"), std::string::npos);
}

}  // namespace
