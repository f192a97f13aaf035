// The stored profile file, as .NET's BinaryFormatter writes it for the game's classes. The fixture is
// built by hand, record by record, from the format's documentation; it carries the framework's
// habits: one string object shared by two members, a list whose _items array has spare capacity,
// trailing nulls as one null run, the class described once and reused by id, two empty lists
// sharing one empty array, and a library name other than ours.
#include <gtest/gtest.h>

#include "platform/serial/CanonicalJson.h"
#include "platform/serial/Nrbf.h"
#include "session/UserDataModel.h"
#include "support/ByteScript.h"

using namespace platform;

namespace {

// The quotes are part of the text because the script reads the type name as one quoted string. A
// macro lets the same name be spliced between raw string pieces.
#define INT_LIST                                                                                      \
    "\"System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, " \
    "PublicKeyToken=b77a5c561934e089]]\""
// The element type names the library MyGame, so loading also shows that the list is recognised
// whatever assembly its elements are attributed to.
#define SONG_LIST                                                                                   \
    "\"System.Collections.Generic.List`1[[UserDataSong, MyGame, Version=1.2.0.0, Culture=neutral, " \
    "PublicKeyToken=null]]\""

// Counts and order have to stay in step when this is edited. The root announces 17 members, so
// there are 17 names, 17 type bytes, the extra type details for the members that need them, and
// then 17 values in the same order. Object ids must be unique, and each reference must point to an
// id that is defined somewhere in the stream, which may be further down.
const char* kFrameworkProfile = R"(
00 i32:1 i32:-1 i32:1 i32:0                     # header: root object 1, no headers, version 1.0
0C i32:2 "MyGame, Version=1.2.0.0, Culture=neutral, PublicKeyToken=null"
05 i32:1 "UserDataModel" i32:17                 # the root's class, 17 members
   "facebook_id" "facebook_name" "profile" "device_sync_name" "email" "diamond" "total_tile" "exp"
   "song_data" "song_buy" "song_unlock_with_ads" "favorite" "index_update" "total_free_revive"
   "total_ranking" "total_star" "total_crown"
   01 01 04 01 01 00 00 00 03 03 03 03 00 00 00 00 00
   "UserProfile" i32:2                           # profile: a class of library 2
   08 08 09                                      # diamond, total_tile Int32; exp Int64
   )" SONG_LIST " " INT_LIST " " INT_LIST " " INT_LIST R"(
   08 08 09 08 08                                # index_update .. total_crown
   i32:2                                         # library
   06 i32:3 "1234567890"                         # facebook_id
   06 i32:4 "Lan Ánh"                            # facebook_name (UTF-8)
   09 i32:5                                      # profile: written below
   06 i32:6 "device-abc"                         # device_sync_name
   06 i32:7 ""                                   # email: empty, present
   i32:250 i32:1234 i64:5000000000               # diamond, total_tile, exp
   09 i32:8 09 i32:9                             # song_data, song_buy
   0A                                            # song_unlock_with_ads: null
   09 i32:10                                     # favorite
   i32:7 i32:3 i64:123456 i32:40 i32:5           # index_update, total_free_revive, total_ranking, stars, crowns
05 i32:5 "UserProfile" i32:7
   "facebook_id" "facebook_name" "email" "device_model" "push_id" "device_id" "device_os"
   01 01 01 01 01 01 01 i32:2
   09 i32:3 09 i32:4 09 i32:7                    # the same string objects as the profile's
   0A 0A 0A 0A
04 i32:8 )" SONG_LIST R"( i32:3 "_items" "_size" "_version"
   04 00 00 "UserDataSong[]" i32:2 08 08
   09 i32:11 i32:2 i32:2                         # _items, _size 2, _version 2
04 i32:9 )" INT_LIST R"( i32:3 "_items" "_size" "_version"
   07 00 00 08 08 08
   09 i32:12 i32:3 i32:5
01 i32:10 i32:9                                 # favorite: another List<int>, class by id
   09 i32:13 i32:0 i32:0
07 i32:11 00 i32:1 i32:4 04 "UserDataSong" i32:2  # UserDataSong[4]: capacity 4
   09 i32:14 09 i32:15 0D 02                     # two songs, then a run of two nulls
0F i32:12 i32:4 08 i32:101 i32:102 i32:103 i32:0  # int[4] for a list of 3
0F i32:13 i32:0 08                              # the shared empty array
05 i32:14 "UserDataSong" i32:4 "id" "score" "star" "total_tile" 00 00 00 00 08 08 08 08 i32:2
   i32:101 i32:9000 i32:6 i32:300
01 i32:15 i32:14
   i32:102 i32:500 i32:2 i32:80
0B
)";

}  // namespace

TEST(ProfileFile, FrameworkWrittenProfileLoads) {
    auto p = FromNrbf<UserDataModel>(ByteScript(kFrameworkProfile));
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->facebook_id, "1234567890");
    EXPECT_EQ(p->facebook_name, "Lan Ánh");
    ASSERT_FALSE(p->profile.isNull());
    EXPECT_EQ(p->profile->facebook_id, "1234567890");
    // The file holds an empty string for the email and a null for device_os. The two must stay
    // distinct after loading, hence the separate checks for null.
    EXPECT_EQ(p->profile->email, "");
    EXPECT_FALSE(p->profile->email.isNull());
    EXPECT_TRUE(p->profile->device_os.isNull());
    EXPECT_EQ(p->device_sync_name, "device-abc");
    EXPECT_EQ(p->diamond, 250);
    EXPECT_EQ(p->exp, 5000000000);
    // The size comes from the list's _size of 2, not from the four slots of its array; the two
    // null slots must not turn into songs.
    ASSERT_EQ(p->song_data->size(), 2u);
    EXPECT_EQ(p->song_data.get()[0].get(), (UserDataSong{101, 9000, 6, 300}));
    EXPECT_EQ(p->song_data.get()[1].get(), (UserDataSong{102, 500, 2, 80}));
    // The array has a fourth element, 0, beyond the list's size of 3, and it must not show up
    // here.
    EXPECT_EQ(p->song_buy.get(), (std::vector<int32_t>{101, 102, 103}));
    // A null list and an empty list are different states: song_unlock_with_ads was written as
    // null, favorite as a list with no elements.
    EXPECT_TRUE(p->song_unlock_with_ads.isNull());
    EXPECT_FALSE(p->favorite.isNull());
    EXPECT_TRUE(p->favorite->empty());
    EXPECT_EQ(p->index_update, 7);
    EXPECT_EQ(p->total_free_revive, 3);
    EXPECT_EQ(p->total_ranking, 123456);
    // The ranking is calculated: exp 5000000000 plus 30000 gives 5000030000. The stored
    // total_ranking of 123456 plays no part in it.
    EXPECT_EQ(p->GetTotalRanking(), 5000000000 + 30000);

    // Written back in our layout it reads the same.
    auto again = FromNrbf<UserDataModel>(ToNrbf(*p));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *p);
}

TEST(ProfileFile, MembersAreFoundByNameWhateverTheirOrder) {
    // An older build's class: members in another order, one unknown, two missing; the profile comes
    // inline rather than by reference, with its library record right before it.
    const std::string bytes = ByteScript(R"(
        00 i32:1 i32:-1 i32:1 i32:0
        0C i32:2 "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
        05 i32:1 "Game.UserDataModel" i32:5 "exp" "legacy" "diamond" "profile" "facebook_id"
           00 01 00 04 01   09 08 "Game.UserProfile" i32:2 i32:2
           i64:-5  06 i32:3 "old"  i32:99
           0C i32:4 "Other, Version=0.0.0.0" 05 i32:5 "Game.UserProfile" i32:1 "push_id" 01 i32:4 06 i32:6 "tok"
           0A
        0B)");
    auto p = FromNrbf<UserDataModel>(bytes);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->exp, -5);
    // The unknown "legacy" string sits between exp and diamond. It has to be read and dropped, or
    // the 99 would not land in diamond.
    EXPECT_EQ(p->diamond, 99);
    EXPECT_EQ(p->profile->push_id, "tok");
    // This null was written in the file, unlike the member below, which is absent and so keeps its
    // default.
    EXPECT_TRUE(p->facebook_id.isNull());
    EXPECT_EQ(p->total_free_revive, 1);  // not in the file: the record's default
}

TEST(ProfileFile, AnotherRootTypeIsNotAProfile) {
    const std::string song = ToNrbf(UserDataSong{1, 2, 3, 4});
    auto p = FromNrbf<UserDataModel>(song);
    ASSERT_FALSE(p);
    // The error names the class that was found, which tells a wrong file from a damaged one.
    EXPECT_NE(p.error().find("holds UserDataSong"), std::string::npos);
    // The check works the other way too: a profile is refused where a list of songs is expected.
    EXPECT_FALSE(FromNrbf<std::vector<UserDataSong>>(ToNrbf(UserDataModel{})));
}

TEST(ProfileFile, CanonicalJsonKeepsNullEmptyAndExactNumbers) {
    auto p = FromNrbf<UserDataModel>(ByteScript(kFrameworkProfile));
    ASSERT_TRUE(p);
    // This is 2^53 + 1. Passing through a double would turn it into 9007199254740992, so the text
    // below and the reading back both catch such a detour.
    p->exp = 9007199254740993;  // not representable as a double
    // Adds a null element, not a song full of zeros; it must appear as null at the end of
    // song_data.
    p->song_data.edit().push_back({});
    const std::string json = ToCanonicalJsonText(*p);
    // The text is compared whole, so member order, the absence of spaces and unescaped UTF-8 are
    // all fixed by this test. Adding a member to the record changes the expected text.
    EXPECT_EQ(
        json,
        R"({"facebook_id":"1234567890","facebook_name":"Lan Ánh","profile":{"facebook_id":"1234567890",)"
        R"("facebook_name":"Lan Ánh","email":"","device_model":null,"push_id":null,"device_id":null,)"
        R"("device_os":null},"device_sync_name":"device-abc","email":"","diamond":250,"total_tile":1234,)"
        R"("exp":9007199254740993,"song_data":[{"id":101,"score":9000,"star":6,"total_tile":300},)"
        R"({"id":102,"score":500,"star":2,"total_tile":80},null],"song_buy":[101,102,103],)"
        R"("song_unlock_with_ads":null,"favorite":[],"index_update":7,"total_free_revive":3,)"
        R"("total_ranking":123456,"total_star":40,"total_crown":5})");
    // The ordinary JSON reader must restore the same record, including the null song and the exact
    // exp.
    auto back = FromJsonText<UserDataModel>(json);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, *p);
}
