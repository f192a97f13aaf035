/*
 * Checks placeholder filling in Format and number patterns in FormatNumber, including how both are
 * combined in a placeholder such as {0:0.##}.
 */
#include <gtest/gtest.h>

#include "platform/core/Format.h"

using platform::Format;

TEST(Format, FillsPlaceholders) {
    EXPECT_EQ(Format("SONG: {0}", "Ode to Joy"), "SONG: Ode to Joy");
    EXPECT_EQ(Format("<b>{0}</b> - <i>{1}</i>", "A", "B"), "<b>A</b> - <i>B</i>");
    EXPECT_EQ(Format("x{0}", 250), "x250");
    EXPECT_EQ(Format("{1}{0}{1}", 1, "-"), "-1-");
    EXPECT_EQ(Format("{{0}} {0}", 3), "{0} 3");
    EXPECT_EQ(Format("{0} {1}", 7), "7 {1}");  // a missing argument stays as written
    EXPECT_EQ(Format("{0}", 0.1f), "0.1");
    EXPECT_EQ(Format("{0}", 1.0f / 3.0f), "0.3333333");
    // This is 2^53 + 1, which a double cannot hold, so integers must not be converted to floating
    // point on the way.
    EXPECT_EQ(Format("{0}", int64_t{9007199254740993}), "9007199254740993");
}

TEST(Format, CustomNumberFormats) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // "0" forces a digit and "#" shows one only if needed. 1234.5 rounds up to 1235, 9.999 carries
    // over to 10, and -0.001 rounds to zero and loses its sign.
    const Case cases[] = {
        {2.5, "0.##", "2.5"}, {2.0, "0.##", "2"},     {2.456, "0.##", "2.46"}, {2.455, "0.##", "2.46"},
        {0.004, "0.##", "0"}, {-1.5, "0.##", "-1.5"}, {-0.001, "0.##", "0"},   {3.14159, "0.00", "3.14"},
        {7, "00", "07"},      {0.5, "#.##", ".5"},    {1234.5, "0", "1235"},   {9.999, "0.##", "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
    EXPECT_EQ(Format("time {0:0.##}", 4.25f), "time 4.25");
}
