/*
 * Checks UTF-8 handling from two sides. Single sequences, good and malformed, go through Next and
 * SequenceLength, which must agree on the bytes consumed, and each decoded code point must turn
 * back into the same bytes through Append. Counting, prefix cutting and erasing then run over one
 * string that holds a stray continuation byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Utf8.h"

using platform::Utf8;

TEST(Utf8, DecodesWellFormedSequencesAndStepsOneByteOverMalformedOnes) {
    struct Case {
        const char* bytes;
        bool ok;
        char32_t codePoint;  // when ok
        size_t length;       // bytes consumed
    } cases[] = {
        {"A", true, U'A', 1},
        {"\xC3\xA9", true, U'é', 2},
        {"\xE2\x82\xAC", true, U'€', 3},
        {"\xF0\x9F\x8E\xB9", true, U'\U0001F3B9', 4},
        {"\x80", false, 0, 1},              // continuation byte as lead
        {"\xC3", false, 0, 1},              // cut short
        {"\xC3(", false, 0, 1},             // bad follow byte
        {"\xC0\x80", false, 0, 1},          // overlong
        {"\xED\xA0\x80", false, 0, 1},      // surrogate
        {"\xF4\x90\x80\x80", false, 0, 1},  // beyond U+10FFFF
        {"\xFF", false, 0, 1},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        char32_t cp = 0;
        EXPECT_EQ(Utf8::Next(c.bytes, pos, cp), c.ok) << c.bytes;
        // The position moves on failure too, by one byte, so a loop over damaged text can't stall.
        EXPECT_EQ(pos, c.length) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(cp, c.codePoint) << c.bytes;
        }
        EXPECT_EQ(Utf8::SequenceLength(c.bytes, 0), c.length) << c.bytes;
        if (c.ok) {
            std::string back;
            Utf8::Append(back, cp);
            EXPECT_EQ(back, c.bytes);
        }
    }
}

TEST(Utf8, CountsCutsAndErasesByCodePoint) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\x80z";  // a é € stray z
    EXPECT_EQ(Utf8::CountCodePoints(text), 5u);
    // The letter a takes 1 byte and é takes 2, so two code points end at byte 3.
    EXPECT_EQ(Utf8::PrefixBytes(text, 2), 3u);
    EXPECT_EQ(Utf8::PrefixBytes(text, 99), text.size());
    EXPECT_FALSE(Utf8::IsValid(text));

    std::string s = text;
    // Each pop takes one whole code point: z, then the stray byte on its own without touching the
    // three bytes of €, then €, é and a.
    const char* expected[] = {"a\xC3\xA9\xE2\x82\xAC\x80", "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9", "a", ""};
    for (const char* e : expected) {
        Utf8::PopBack(s);
        EXPECT_EQ(s, e);
    }
    Utf8::PopBack(s);  // empty stays empty
    EXPECT_EQ(s, "");
}
