/*
 * Covers JSON at two levels: structs whose fields are listed with TILES_FIELDS, and the free-form
 * Json document value. Text is parsed with a nesting limit, and reading into a struct then checks
 * each value against its field and reports the path of the first mismatch. The expected strings
 * fix the exact written form, so a change in number, escape or key-order handling shows up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/serial/Json.h"

using namespace platform;

namespace {

struct Tab {
    std::string name;
    std::vector<int32_t> songIds;
    TILES_FIELDS(Tab, name, songIds)
};

// The initial values matter: a key absent from the text leaves its field as set here. The order in
// TILES_FIELDS is the order in which keys are written.
struct Config {
    std::string songUrl = "http://example.invalid/data/Configs/songdata_global.txt";
    std::vector<std::string> activeTabs{"hot", "mp3", "piano"};
    float bonusDiamondPercent = 0.05f;
    int32_t maxContinueCount = 5;
    int64_t big = 0;
    bool flag = false;
    // An empty optional is written as null, unlike NullableText further down, which is written as
    // an empty string.
    std::optional<std::string> note;
    std::vector<Tab> tabs;
    TILES_FIELDS(Config, songUrl, activeTabs, bonusDiamondPercent, maxContinueCount, big, flag, note, tabs)
};

}  // namespace

TEST(Json, WritesKeysInDeclarationOrderWithShortFloats) {
    Config c;
    c.tabs.push_back({"hot", {49, 148}});
    EXPECT_EQ(
        ToJsonText(c),
        R"({"songUrl":"http://example.invalid/data/Configs/songdata_global.txt","activeTabs":["hot","mp3","piano"],)"
        R"("bonusDiamondPercent":0.05,"maxContinueCount":5,"big":0,"flag":false,"note":null,)"
        R"("tabs":[{"name":"hot","songIds":[49,148]}]})");
}

TEST(Json, ReadingKeepsDefaultsIgnoresUnknownKeysAndReplacesListsWhole) {
    auto c = FromJsonText<Config>(
        R"({"activeTabs":["piano"],"unknown":{"x":1},"big":9007199254740993,"note":"hi"})");
    ASSERT_TRUE(c) << c.error();
    // The list from the text replaces the three default entries instead of being added to them.
    EXPECT_EQ(c->activeTabs, std::vector<std::string>{"piano"});
    EXPECT_EQ(c->maxContinueCount, 5);
    EXPECT_EQ(c->big, 9007199254740993LL);  // exact, never through a double
    EXPECT_EQ(c->note, "hi");
    EXPECT_EQ(c->bonusDiamondPercent, 0.05f);
}

TEST(Json, BadDocumentsAreErrorsWithTheirPlace) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // "$" stands for the whole document, followed by field names and list indexes. 4294967296 is
    // 2^32 and too large for int32_t; 4e38 is a valid double but exceeds the largest float, about
    // 3.4e38, so it is refused as out of range and not as bad JSON.
    const Case cases[] = {
        {"{not json", "not valid JSON"},
        {"[1,2]", "$: expected an object"},
        {R"({"maxContinueCount":"5"})", "$.maxContinueCount: expected a number"},
        {R"({"maxContinueCount":5.5})", "$.maxContinueCount: expected a whole number"},
        {R"({"maxContinueCount":4294967296})", "$.maxContinueCount: expected a number in range"},
        {R"({"tabs":[{"name":"a","songIds":[1,"x"]}]})", "$.tabs[0].songIds[1]: expected a number"},
        {R"({"flag":1})", "$.flag: expected true or false"},
        {R"({"bonusDiamondPercent":4e38})", "$.bonusDiamondPercent: expected a number in range"},
        {R"({"bonusDiamondPercent":1e400})", "not valid JSON"},  // beyond any double
    };
    for (const auto& c : cases) {
        auto r = FromJsonText<Config>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.reason) << c.text;
    }
}

TEST(Json, WholeNumbersWrittenAsFloatsStillReadIntoIntegers) {
    // What counts is the value, not the spelling: 3.0 has no fraction and is accepted, while 5.5
    // is refused.
    auto c = FromJsonText<Config>(R"({"maxContinueCount":3.0})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxContinueCount, 3);
}

TEST(FloatText, ShortestTextRoundTrips) {
    // 16777217 is 2^24 + 1 and becomes 16777216 as a float before the call, so the text has to
    // match that rounded value.
    for (float f : {0.1f, 1.0f / 3.0f, 0.05f, 2.4f, 123456.79f, 1e-7f, -0.0f, 16777217.0f}) {
        const std::string t = FloatToText(f);
        EXPECT_EQ(std::strtof(t.c_str(), nullptr), f) << t;
    }
    EXPECT_EQ(FloatToText(0.1f), "0.1");
    EXPECT_EQ(FloatToText(2.0f), "2");
}

TEST(Json, AbsentTextsAndListsWriteTheirEmptyFormAndNullReadsAsAbsent) {
    struct Rec {
        NullableText name;
        List<int32_t> ids;
        TILES_FIELDS(Rec, name, ids)
    };
    Rec r;
    EXPECT_TRUE(r.name.isNull());
    EXPECT_EQ(ToJsonText(r), R"({"name":"","ids":[]})");
    // The second argument supplies the starting values. Name begins as "x", so the check below
    // shows that null really clears the field and does not merely leave it alone.
    auto back = FromJsonText<Rec>(R"({"name":null,"ids":[1,2]})", Rec{"x", {}});
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->name.isNull());
    EXPECT_EQ(back->ids.get(), (std::vector<int32_t>{1, 2}));
}

// Hostile nesting is refused before a document is built, at any depth and through every reader.
TEST(Json, NestingDeeperThanTheLimitIsAnError) {
    // Puts depth openings before a single 1 and as many closings after it, so depth 2 with
    // brackets gives [[1]].
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    struct Case {
        int depth;
        const char *open, *close;
        bool ok;
    };
    // 64 levels are allowed and 65 are not. Arrays and objects share one count, so 70 pairs make
    // 140 levels. The depth of 200000 would endanger the call stack of a parser that recursed
    // without a limit.
    const Case cases[] = {
        {64, "[", "]", true},          {65, "[", "]", false},     {64, "{\"a\":", "}", true},
        {65, "{\"a\":", "}", false},   {200000, "[", "]", false}, {200000, "{\"a\":", "}", false},
        {70, "[{\"a\":", "}]", false},
    };
    for (const auto& c : cases) {
        auto j = ParseJsonText(nested(c.depth, c.open, c.close));
        EXPECT_EQ(j.ok(), c.ok) << c.depth << " " << c.open;
        if (!c.ok) {
            // Stops here on success, since error() is only meaningful for a failed result.
            ASSERT_FALSE(j);
            EXPECT_EQ(j.error(), "not valid JSON: nested deeper than 64 levels") << c.depth;
        }
    }
    // Unclosed nesting too: the depth is refused without reading to the (missing) end.
    EXPECT_FALSE(ParseJsonText(std::string(100000, '[')));
    // The same limit applies when reading into a struct, and it is reported before any complaint
    // about the type of "tabs".
    auto config = FromJsonText<Config>("{\"tabs\":" + nested(100, "[", "]") + "}");
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), "not valid JSON: nested deeper than 64 levels");
}

// The document value writes the text files always had: shortest floats with a decimal point,
// integers exact to 64 bits, escapes only where JSON needs them, a repeated key in its first place.
TEST(JsonDocument, ReadsAndWritesTextAsStoredFilesHaveIt) {
    struct Case {
        const char* text;
        const char* written;  // null: not JSON
    };
    // Floats keep a sign of being floats, so 1.0 stays 1.0, and large or small ones use an
    // exponent. The integers are the largest unsigned and the smallest signed 64-bit values. A
    // repeated key takes its last value but keeps its first position, so a, b, a gives a=3 before
    // b=2.
    const Case cases[] = {
        {R"({"b":1,"a":[true,null,-2,1.5,1e300]})", R"({"b":1,"a":[true,null,-2,1.5,1e+300]})"},
        {"[1.0,0.1,-0.0,1e-7,100000000000000000000.0]", "[1.0,0.1,-0.0,1e-07,1e+20]"},
        {"[18446744073709551615,-9223372036854775808]", "[18446744073709551615,-9223372036854775808]"},
        {R"(["\u0001\t\"\\\/é\u00e9"])", "[\"\\u0001\\t\\\"\\\\/é\xC3\xA9\"]"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {" {} ", "{}"},
        {"{} x", nullptr},
        {"", nullptr},
        {"[1,]", nullptr},
        {"{\"a\":\"\xFF\"}", nullptr},
    };
    for (const Case& c : cases) {
        auto j = ParseJsonText(c.text);
        ASSERT_EQ(j.ok(), c.written != nullptr) << c.text;
        if (j) {
            EXPECT_EQ(j->dump(), c.written) << c.text;
        }
    }
    auto nested = ParseJsonText(R"({"a":[1,{}],"b":{}})");
    // Indenting puts each element on its own line, but empty objects stay as {}.
    EXPECT_EQ(nested->dump(2), "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": {}\n}");
}

TEST(JsonDocument, BrokenTextIsWrittenWithOneReplacementPerBrokenSequence) {
    // A cut sequence, a lone follow byte, an overlong lead, a surrogate, and a cut end.
    const Json text(
        std::string("a\xE2\x82"
                    "A\x80\xC0\x80 \xED\xA0\x80 ok\xF0\x9F"));
    // A cut but otherwise valid start counts as one broken sequence, so E2 82 gives one
    // replacement. C0 80 gives two and the surrogate ED A0 80 three, because no valid sequence
    // starts that way. The literals are split before "A" because it is a hex digit and would be
    // taken into the preceding escape.
    EXPECT_EQ(text.dump(),
              "\"a\xEF\xBF\xBD"
              "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"
              "\xEF\xBF\xBD ok\xEF\xBF\xBD\"");
    // A complete four-byte character passes through unchanged and unescaped.
    EXPECT_EQ(Json("\xF0\x9F\x8E\xB5").dump(), "\"\xF0\x9F\x8E\xB5\"");
}

TEST(JsonDocument, BuildsComparesAndConvertsWithoutSurprises) {
    // A braced list in which each element is a pair starting with a text becomes an object.
    const Json made = {{"id", 1}, {"name", "x"}, {"tags", Json::array({"a", 2})}};
    EXPECT_EQ(made.dump(), R"({"id":1,"name":"x","tags":["a",2]})");
    EXPECT_EQ(Json({1, "a"}).dump(), R"([1,"a"])");  // not all pairs: an array
    EXPECT_EQ(*ParseJsonText(made.dump()), made);
    EXPECT_EQ(Json(5), Json(5u));
    EXPECT_EQ(Json(5), Json(5.0));
    // Both numbers have the same 64 bits, so they differ only if signedness is taken into account.
    EXPECT_NE(Json(-1), Json(uint64_t(18446744073709551615u)));
    EXPECT_NE(*ParseJsonText(R"({"a":1,"b":2})"), *ParseJsonText(R"({"b":2,"a":1})"));  // order kept

    // Conversions never overflow and a value of another type gives the empty value.
    EXPECT_EQ(ParseJsonText("1e300")->get<int>(), std::numeric_limits<int>::max());
    EXPECT_EQ(ParseJsonText("-5")->get<uint32_t>(), 0u);
    EXPECT_EQ(ParseJsonText("\"7\"")->get<int>(), 0);
    EXPECT_EQ(Json(7).get<std::string>(), "");
    EXPECT_EQ(made.value("name", "none"), "x");
    // The type of the fallback decides what is acceptable: id exists but is a number, so the text
    // fallback is returned.
    EXPECT_EQ(made.value("id", std::string("none")), "none");
    EXPECT_EQ(made.value("missing", 3), 3);
    // Reading a missing key or an index past the end gives null instead of failing, so lookups can
    // be chained.
    EXPECT_TRUE(made["missing"].is_null());
    EXPECT_TRUE(made["tags"][5].is_null());

    // Starts as null and takes its shape from use: a key makes it an object and push_back makes
    // the member an array. Writing index 2 after one element fills index 1 with null.
    Json edit;
    edit["list"].push_back(1);
    edit["list"][2] = true;
    edit["k"] = "v";
    EXPECT_TRUE(edit.erase("k"));
    // The result tells whether the key was there, so the second erase returns false.
    EXPECT_FALSE(edit.erase("k"));
    EXPECT_EQ(edit.dump(), R"({"list":[1,null,true]})");
}
