/*
 * Checks the reading and writing of .NET binary object streams by round trips, by one exact byte
 * layout, and by damaged input. Item, Bag and Loop name their members through TILES_FIELDS, and
 * ToNrbf and FromNrbf convert such records to and from bytes. Streams that the writer would not
 * produce are spelled out as ByteScript text, where i32 marks a 32-bit number, a quoted text is a
 * string with its length, and bare pairs are hex bytes. A failed read must return an error that
 * names the cause.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/serial/Nrbf.h"
#include "support/ByteScript.h"

using namespace platform;

namespace {

struct Item {
    // This name goes into the stream as the class name and is checked on reading: a root called
    // "Other" is refused with "holds Other, not Item".
    static constexpr std::string_view kTypeName = "Item";
    int32_t id = 0;
    NullableText name;
    TILES_FIELDS(Item, id, name)
    bool operator==(const Item&) const = default;
};

// Has one member of each supported shape, so a single round trip covers nested records, lists,
// numbers of several widths and nullable text.
struct Bag {
    static constexpr std::string_view kTypeName = "Bag";
    Nullable<Item> main;
    List<Nullable<Item>> items;
    List<int32_t> numbers;
    List<std::string> tags;
    int64_t big = 0;
    bool flag = false;
    double ratio = 0;
    float f = 0;
    int16_t small = 0;
    uint8_t byte = 0;
    NullableText note;
    NullableText other;
    TILES_FIELDS(Bag, main, items, numbers, tags, big, flag, ratio, f, small, byte, note, other)
    bool operator==(const Bag&) const = default;
};

// Picks values that are easily lost: two absent items in a row, an empty name beside an absent
// one, a repeated non-ASCII string, integer limits, and 0.1, which has no exact binary form. The
// member other stays absent so that it can be told apart from the empty note.
Bag FullBag() {
    Bag b;
    b.main = Item{7, "Ánh sáng"};
    b.items = std::vector<Nullable<Item>>{Item{1, ""}, {}, {}, Item{2, NullableText{}}, Item{3, "Ánh sáng"}};
    b.numbers =
        std::vector<int32_t>{0, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    b.tags = std::vector<std::string>{"a", "", "a"};
    b.big = std::numeric_limits<int64_t>::min() + 3;
    b.flag = true;
    b.ratio = 0.1;
    b.f = 1.5f;
    b.small = -300;
    b.byte = 200;
    b.note = "";  // empty, not absent
    return b;
}

// A record that holds a list of its own type, which lets a stream describe a cycle.
struct Loop {
    static constexpr std::string_view kTypeName = "Loop";
    List<Loop> next;
    TILES_FIELDS(Loop, next)
};

std::string LongText(size_t n) { return std::string(n, 'x'); }

}  // namespace

TEST(Nrbf, RecordsRoundTripExactlyAndRewriteToTheSameBytes) {
    for (bool share : {true, false}) {
        NrbfWriteOptions options;
        options.shareStrings = share;
        const Bag bag = FullBag();
        const std::string bytes = ToNrbf(bag, options);
        auto back = FromNrbf<Bag>(bytes);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, bag);
        EXPECT_TRUE(back->other.isNull());
        EXPECT_FALSE(back->note.isNull());
        // Equality of the records would miss a change in layout, so the second writing must also
        // match byte for byte.
        EXPECT_EQ(ToNrbf(*back, options), bytes);
    }
    const Bag empty;  // every nullable absent
    auto back = FromNrbf<Bag>(ToNrbf(empty));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, empty);
    EXPECT_TRUE(back->items.isNull() && back->main.isNull());
}

TEST(Nrbf, LongStringsUseMultiByteLengths) {
    // Lengths are stored seven bits to a byte, and these sizes sit on the edges: 127 takes one
    // byte, 128 and 16383 take two, 16384 and 300000 take three.
    for (size_t n : {127u, 128u, 16383u, 16384u, 300000u}) {
        Item item{1, LongText(n)};
        auto back = FromNrbf<Item>(ToNrbf(item));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(back->name.get().size(), n);
    }
}

TEST(Nrbf, EqualStringsAreWrittenOnceWhenSharing) {
    Bag bag;
    bag.note = "same";
    bag.other = "same";
    const std::string shared = ToNrbf(bag);
    NrbfWriteOptions noShare;
    noShare.shareStrings = false;
    const std::string separate = ToNrbf(bag, noShare);
    auto count = [](const std::string& s) {
        size_t n = 0;
        // Counts the raw text in the stream. With sharing, the second member holds only a
        // reference to the first string, so the text is found once.
        for (size_t p = s.find("same"); p != std::string::npos; p = s.find("same", p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(shared), 1u);
    EXPECT_EQ(count(separate), 2u);
    // The text was written for note only, so reading other has to follow the reference.
    EXPECT_EQ(FromNrbf<Bag>(shared)->other, "same");
}

// A list of records laid out as .NET's BinaryFormatter lays out a List<Item>: the list as a system
// class, its _items as a BinaryArray of the class, null runs, the class described once.
TEST(Nrbf, ListOfRecordsHasTheFrameworkLayout) {
    // The two absent items in the middle must become one null run, 0D 02, while the absent name of
    // the last item is a single null, 0A.
    const std::vector<Nullable<Item>> list{Item{1, "one"}, {}, {}, Item{2, NullableText{}}};
    // Ids are part of the layout: 1 is the list, 2 the library, 3 the array, 4 and 5 the items, 6
    // the string. The items get their ids when the array refers to them, before the string is
    // written. The second item, 01 i32:5 i32:4, borrows its member description from object 4. The
    // array length and _size are both 4, since absent items count.
    const std::string expected = ByteScript(R"(
        00 i32:1 i32:-1 i32:1 i32:0
        0C i32:2 "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
        04 i32:1 "System.Collections.Generic.List`1[[Item, Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]"
           i32:3 "_items" "_size" "_version"  04 00 00  "Item[]" i32:2  08 08
           09 i32:3  i32:4  i32:0
        07 i32:3 00 i32:1 i32:4 04 "Item" i32:2
           09 i32:4  0D 02  09 i32:5
        05 i32:4 "Item" i32:2 "id" "name" 00 01 08 i32:2
           i32:1  06 i32:6 "one"
        01 i32:5 i32:4
           i32:2  0A
        0B
    )");
    NrbfWriteOptions options;
    options.libraryName = "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    EXPECT_EQ(ToNrbf(list, options), expected);
    auto back = FromNrbf<std::vector<Nullable<Item>>>(expected);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, list);
}

TEST(Nrbf, EveryCutOffStreamIsRejected) {
    const std::string bytes = ToNrbf(FullBag());
    // Starts with the empty stream and ends with one that lacks just its last byte, so even a
    // missing end record must be noticed.
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto r = FromNrbf<Bag>(std::string_view(bytes).substr(0, n));
        EXPECT_FALSE(r) << "accepted a stream cut at " << n << " of " << bytes.size();
    }
}

TEST(Nrbf, FlippedBytesNeverCrashAndWhatLoadsRewritesCleanly) {
    const std::string bytes = ToNrbf(FullBag());
    size_t loaded = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Flips the lowest bit, the highest bit, and then the whole byte. None of these turns
        // 0x3F, the top byte of both 0.1 and 1.5f, into the 0x7F or 0xFF that a NaN needs, which
        // matters because a NaN would not equal itself below.
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ mask);
            auto r = FromNrbf<Bag>(damaged);
            if (!r) continue;
            ++loaded;  // a changed value is still a valid graph
            auto again = FromNrbf<Bag>(ToNrbf(*r));
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, *r);
        }
    }
    // Without this the test would also pass if no damaged stream loaded and nothing was rewritten.
    EXPECT_GT(loaded, 0u);
}

namespace {
// The header names object 1 as the root, and library 2 is called "L". The trailing space lets
// further script text be appended directly.
const char* kHeader = "00 i32:1 i32:-1 i32:1 i32:0  0C i32:2 \"L\" ";
// Opens object 1 as an Item with a primitive id of type 08, Int32, and a string name. It stops
// before the values, so each case supplies its own, for example "i32:5 0A" for id 5 and no name.
const char* kItemClass = "05 i32:1 \"Item\" i32:2 \"id\" \"name\" 00 01 08 i32:2 ";
}  // namespace

TEST(Nrbf, DamagedStreamsAreRejectedWithAReason) {
    struct Case {
        const char* what;
        std::string script;
        const char* reason;
    };
    const std::string h = kHeader, item = kItemClass;
    // Counts are tested from both sides of the size cap. A million integers is allowed as a size
    // but runs past the end of the data, while a thousand million is refused as too large. The
    // rectangular array multiplies to 10000000000, which no longer fits 32 bits. Record type 66 is
    // the byte 0x42. In "wrong member type" the stream itself is consistent, so the error comes
    // from matching it to Item and carries the path $.id.
    const Case cases[] = {
        {"empty", "", "unexpected end"},
        {"no header", "0C i32:2 \"L\" 0B", "no header"},
        {"version 2", "00 i32:1 i32:-1 i32:2 i32:0 0B", "version"},
        {"no end record", h + item + "i32:5 0A", "unexpected end"},
        {"root missing", "00 i32:9 i32:-1 i32:1 i32:0 0B", "root"},
        {"unknown library", "00 i32:1 i32:-1 i32:1 i32:0 " + item + "i32:5 0A 0B", "unknown library"},
        {"unknown record", h + "42", "unexpected record type 66"},
        {"string past end", h + item + "i32:5 06 i32:3 ff ff 03 ab 0B", "past the end"},
        {"string length of 6 bytes", h + item + "i32:5 06 i32:3 ff ff ff ff ff 01 0B", "length out of range"},
        {"negative member count", h + "05 i32:1 \"Item\" i32:-1", "negative member count"},
        {"huge member count", h + "05 i32:1 \"Item\" i32:100000000 0B", "member count out of range"},
        {"bad member type", h + "05 i32:1 \"Item\" i32:1 \"id\" 09 i32:2", "bad member type"},
        {"bad primitive", h + "05 i32:1 \"Item\" i32:1 \"id\" 00 04 i32:2 i32:0 0B", "bad primitive"},
        {"id used twice", h + item + "i32:5 06 i32:1 \"x\" 0B", "used twice"},
        {"class metadata unknown", h + "01 i32:1 i32:77 0B", "unknown class metadata"},
        {"null run in a member", h + item + "i32:5 0D 02 0B", "null run outside an array"},
        {"huge primitive array", h + "0F i32:1 i32:1000000 08 i32:1 0B", "past the end"},
        {"array beyond the value cap", h + "0F i32:1 i32:1000000000 08 i32:1 0B", "too large"},
        {"negative array length", h + "0F i32:1 i32:-5 08 0B", "negative array length"},
        {"null run past the array", h + "10 i32:1 i32:2 0D 05 0B", "null run past the end"},
        {"huge rectangular array", h + "07 i32:1 02 i32:2 i32:100000 i32:100000 02 0B", "too large"},
        {"wrong member type", h + "05 i32:1 \"Item\" i32:2 \"id\" \"name\" 01 01 i32:2 06 i32:3 \"x\" 0A 0B",
         "$.id: expected System.Int32, found a string"},
        {"dangling reference", h + item + "i32:5 09 i32:40 0B", "missing object 40"},
        {"another root type", h + "05 i32:1 \"Other\" i32:0 i32:2 0B", "holds Other, not Item"},
        {"root is a string", "00 i32:1 i32:-1 i32:1 i32:0 06 i32:1 \"x\" 0B", "holds System.String"},
    };
    for (const Case& c : cases) {
        auto r = FromNrbf<Item>(ByteScript(c.script));
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    }
}

TEST(Nrbf, ListSizeMustFitItsItems) {
    const std::string h = kHeader;
    // Builds a list whose array has four slots holding 1 to 4, while _size is whatever the caller
    // passes.
    auto list = [&](int size) {
        return ByteScript(
            h +
            "04 i32:1 \"System.Collections.Generic.List`1[[System.Int32, mscorlib]]\" i32:3 \"_items\" "
            "\"_size\" \"_version\" 07 00 00 08 08 08 09 i32:3 i32:" +
            std::to_string(size) + " i32:0  0F i32:3 i32:4 08 i32:1 i32:2 i32:3 i32:4 0B");
    };
    auto three = FromNrbf<std::vector<int32_t>>(list(3));
    ASSERT_TRUE(three) << three.error();
    EXPECT_EQ(*three, (std::vector<int32_t>{1, 2, 3}));  // the array's spare capacity is not part of the list
    // A size of 5 exceeds the four slots and -1 is no size at all; both must fail and not be
    // clamped.
    EXPECT_FALSE(FromNrbf<std::vector<int32_t>>(list(5)));
    EXPECT_FALSE(FromNrbf<std::vector<int32_t>>(list(-1)));
    EXPECT_FALSE(FromNrbf<std::vector<std::string>>(list(3)));  // a list of another element type
}

TEST(Nrbf, DeepNestingAndSelfReferencesStopCleanly) {
    // Inline records nested far deeper than any real graph.
    std::string deep = kHeader;
    deep += "05 i32:1 \"Node\" i32:1 \"next\" 02 i32:2 ";
    // Each piece is another Node placed as the next member of the one before, sharing the
    // description of object 1. Ids start at 10 to stay clear of 1 and 2. Nothing closes the chain,
    // so the depth limit has to act before the data runs out.
    for (int i = 0; i < 5000; ++i) deep += "01 i32:" + std::to_string(i + 10) + " i32:1 ";
    // Reads the raw graph, since the limit belongs to parsing and no record type is needed.
    auto r = NrbfReader::Read(ByteScript(deep));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("nested too deep"), std::string::npos);

    // A record that refers to itself through its own list.
    const std::string loop = ByteScript(std::string(kHeader) +
                                        "05 i32:1 \"Loop\" i32:1 \"next\" 02 i32:2 09 i32:3 "
                                        "10 i32:3 i32:2 09 i32:1 09 i32:1 0B");
    auto l = FromNrbf<Loop>(loop);
    ASSERT_FALSE(l);
    EXPECT_NE(l.error().find("shallower"), std::string::npos) << l.error();
}
