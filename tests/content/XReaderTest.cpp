/*
 * Checks how delimited text becomes typed values through four entry points: a header plus one
 * record per line, a single object from name and value lines, pairs per line, and one string
 * converted by type. The two helpers parse small tab-separated texts, so most tests pair one input
 * with one expected field. Fallback checks rest on the defaults in Row: a field that still holds
 * its default shows that the cell was not applied. Tests that care about warnings hold a
 * LogCapture around the calls, because a rejected cell is reported for some types and passed over
 * silently for others.
 */
#include <gtest/gtest.h>

#include <array>

#include "content/SongDataModel.h"
#include "content/XReader.h"
#include "platform/core/Log.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// The values leave a gap, so a cell holding "7" can match only by value and not by position in the
// name table.
enum class Mood { Calm = 1, Wild = 7 };
constexpr std::array<XEnumName, 2> kMoodNames{{{"Calm", 1}, {"Wild", 7}}};
// The unnamed parameter only selects the overload for this enum.
constexpr const std::array<XEnumName, 2>& XEnumNames(Mood) { return kMoodNames; }

// The numeric and vector defaults are not zero, so a field that was left alone can be told from
// one that was set to zero: a rejected count stays -1.
struct Row {
    std::string title = "untitled";
    int32_t count = -1;
    float speed = 1.5f;
    bool flag = false;
    platform::Vec3 offset{9, 9, 9};
    Mood mood = Mood::Calm;
    std::vector<int32_t> numbers{100};
    std::vector<std::string> tags{"old"};
    std::string nick;
    TILES_FIELDS(Row, title, count, speed, flag, offset, mood, numbers, tags, nick)
    // "count" is a field name too, so the alias never wins over the field.
    static constexpr XName XNames[] = {{"nick", "alias"}, {"title", "count"}};
};

// A missing list is recorded as a failure but still returned as an empty one, so the size
// assertion in the caller stops the test before it indexes.
std::vector<SongDataModel> Songs(std::string_view text) {
    auto r = XReader::Load<SongDataModel>(text, '\t');
    EXPECT_TRUE(r.has_value());
    return r.value_or(std::vector<SongDataModel>{});
}

// Builds a header line and one record line. An empty cell makes "count\n\n", which still holds one
// record because a blank line counts as one. If parsing fails, the expectation here records it and
// a default Row is returned.
Row OneRow(const std::string& column, const std::string& cell) {
    auto rows = XReader::Load<Row>(column + "\n" + cell + "\n", '\t');
    EXPECT_TRUE(rows && rows->size() == 1);
    return rows && !rows->empty() ? rows->front() : Row{};
}

}  // namespace

TEST(XReader, EmptyContentGivesNoListAndHeaderOnlyAnEmptyOne) {
    EXPECT_FALSE(XReader::Load<SongDataModel>("", '\t').has_value());
    // A line end after the header does not open a record, so all three forms give a list with no
    // rows.
    for (const char* text : {"id\tsongName", "id\tsongName\n", "id\tsongName\r\n"}) {
        auto r = XReader::Load<SongDataModel>(text, '\t');
        ASSERT_TRUE(r.has_value()) << text;
        EXPECT_TRUE(r->empty()) << text;
    }
}

TEST(XReader, ReadsSongRowsWithLfOrCrLfLineEnds) {
    // The last record needs no line end, and the carriage return of a CR LF pair must not end up
    // in songName.
    for (const char* text :
         {"id\tsongName\n7\tIntro", "id\tsongName\r\n7\tIntro\r\n", "id\tsongName\n7\tIntro\n"}) {
        auto songs = Songs(text);
        ASSERT_EQ(songs.size(), 1u) << text;
        EXPECT_EQ(songs[0].id, 7);
        EXPECT_EQ(songs[0].songName.get(), "Intro");
        // Columns absent from the header leave their fields as constructed: a null text, 48 ticks
        // and an empty location.
        EXPECT_TRUE(songs[0].author.isNull());
        EXPECT_EQ(songs[0].tickPerTile, 48);
        EXPECT_TRUE(songs[0].location->empty());
    }
}

TEST(XReader, BlankLinesAreRecordsOfTheirOwn) {
    // After the header come "A\t1", "", "B\t2" and "", which makes four records; the final line
    // feed ends the fourth and does not start a fifth.
    auto songs = Songs("songName\tid\nA\t1\n\nB\t2\n\n");
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_EQ(songs[1].songName.get(), "");
    EXPECT_FALSE(songs[1].songName.isNull());  // the first column is text: set to ""
    // The blank line supplies one empty cell, for songName, so id has no cell and stays 0.
    EXPECT_EQ(songs[1].id, 0);
    EXPECT_EQ(songs[3].songName.get(), "");
    EXPECT_EQ(songs[2].id, 2);
}

TEST(XReader, ExtraCellsWarnAndMissingCellsKeepDefaults) {
    LogCapture log;
    auto songs = Songs("id\tsongName\n1\tA\textra\tmore\n2");
    ASSERT_EQ(songs.size(), 2u);
    // The first record has two cells beyond the two columns, giving one warning each. The short
    // second record adds none.
    EXPECT_EQ(log.Count("Songthing wrong, value out of attribute range"), 2u);
    EXPECT_EQ(songs[0].songName.get(), "A");
    EXPECT_EQ(songs[1].id, 2);
    EXPECT_TRUE(songs[1].songName.isNull());
}

TEST(XReader, EmptyHeaderCellIsDroppedAndLaterNamesMoveLeft) {
    // The header shrinks to id and songName while the record keeps its three cells, so "Intro"
    // lands in songName and "ignored" has no column.
    auto songs = Songs("id\t\tsongName\n5\tIntro\tignored");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].songName.get(), "Intro");
}

TEST(XReader, UnknownColumnsAreIgnoredAndColumnsMayComeInAnyOrder) {
    auto songs = Songs("source\tauthor\tid\nx\tBach\t3");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].author.get(), "Bach");
    EXPECT_EQ(songs[0].id, 3);
}

TEST(XReader, CellConversions) {
    {
        LogCapture log;
        // Trailing characters reject the whole number; the leading 12 is not kept.
        EXPECT_EQ(OneRow("count", "12a").count, -1);
        EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Parse int fail: val 12a"});
    }
    {
        LogCapture log;
        // Unlike a bad integer, a bad float leaves no log line, and neither does an empty integer
        // cell.
        EXPECT_EQ(OneRow("speed", "abc").speed, 1.5f);
        EXPECT_EQ(OneRow("count", "").count, -1);
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(OneRow("count", "-42").count, -42);
    EXPECT_EQ(OneRow("count", "+42").count, 42);
    // A value beyond the 32-bit range is refused instead of wrapped, so the default remains.
    EXPECT_EQ(OneRow("count", "99999999999").count, -1);
    EXPECT_EQ(OneRow("speed", "-2.25").speed, -2.25f);
    EXPECT_EQ(OneRow("speed", "inf").speed, 1.5f);

    // Of these cells only "1" turns the flag on; the word "true" does not.
    EXPECT_FALSE(OneRow("flag", "true").flag);
    EXPECT_TRUE(OneRow("flag", "1").flag);
    EXPECT_FALSE(OneRow("flag", "0").flag);
    EXPECT_FALSE(OneRow("flag", "x").flag);

    EXPECT_EQ(OneRow("offset", "1,2.5,-3").offset, platform::Vec3(1, 2.5f, -3));
    // One unreadable component becomes 0 and its neighbours are kept, but with only two components
    // the whole default vector stays.
    EXPECT_EQ(OneRow("offset", "1,x,3").offset, platform::Vec3(1, 0, 3));
    EXPECT_EQ(OneRow("offset", "1,2").offset, platform::Vec3(9, 9, 9));

    EXPECT_EQ(OneRow("mood", "Wild").mood, Mood::Wild);
    // An enum cell may hold the name or the number.
    EXPECT_EQ(OneRow("mood", "7").mood, Mood::Wild);
    EXPECT_EQ(OneRow("mood", "wild").mood, Mood::Calm);  // case matters

    // Unreadable elements are dropped and the rest kept; the default 100 is gone because the list
    // is replaced.
    EXPECT_EQ(OneRow("numbers", "1,a,3").numbers, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(OneRow("tags", "hot,,piano").tags, (std::vector<std::string>{"hot", "piano"}));
    // List elements keep their inner spaces, although the cell as a whole is trimmed.
    EXPECT_EQ(OneRow("tags", "hot, piano").tags, (std::vector<std::string>{"hot", " piano"}));
    EXPECT_EQ(OneRow("tags", ",").tags, std::vector<std::string>{});  // replaced, not appended
}

TEST(XReader, FieldNamesWinOverExtraNames) {
    EXPECT_EQ(OneRow("alias", "Bo").nick, "Bo");
    // "count" is both a field and an extra name of title. The cell goes to the field, so title
    // keeps its default.
    Row r = OneRow("count", "5");
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.title, "untitled");
}

TEST(XReader, LoadVerticalDataAppliesCompleteLinesOnly) {
    EXPECT_FALSE(XReader::LoadVerticalData<Row>("", '\t').has_value());
    // Further cells on a line are joined without a separator, so "My" and "Song" become "MySong".
    // Extra names such as alias work here too.
    auto r = XReader::LoadVerticalData<Row>("title\tMy\tSong\ncount\t3\nalias\tBo\nspeed\t2", '\t');
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->title, "MySong");
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(r->nick, "Bo");
    EXPECT_EQ(r->speed, 1.5f);  // no line feed after the last line
}

TEST(XReader, HorizontalDataPairsPerLine) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each cell is trimmed before joining, so "1" and "2 " give "12".
    for (const auto& p : XReader::GetHorizontalData(" a \t 1\t2 \nb\tx\n", '\t')) pairs.push_back(p);
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"a", "12"}, {"b", "x"}}));
    pairs.clear();
    for (const auto& p : XReader::GetHorizontalData("k,v,", ',')) pairs.push_back(p);
    // The text's last character always joins the last value, even a delimiter.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"k", "v,"}}));
}

TEST(XReader, GetValueByType) {
    using V = XReader::Value;
    EXPECT_EQ(XReader::GetValue<std::string>(""), V(std::string()));
    // Empty text for an integer yields a bool false, not an integer 0, so callers must expect a
    // different type in the Value.
    EXPECT_EQ(XReader::GetValue<int32_t>(""), V(false));
    EXPECT_EQ(XReader::GetValue<int32_t>("12"), V(int32_t{12}));
    {
        LogCapture log;
        // Here unreadable numbers become zero with a warning, for floats as well; in Load the
        // field keeps its default instead.
        EXPECT_EQ(XReader::GetValue<int32_t>("x"), V(int32_t{0}));
        EXPECT_EQ(XReader::GetValue<float>("y"), V(0.0f));
        EXPECT_EQ(log.Texts(LogLevel::Warning),
                  (std::vector<std::string>{"Parse int fail: val x", "Parse float fail: val y"}));
    }
    EXPECT_EQ(XReader::GetValue<bool>("1"), V(true));
    EXPECT_EQ(XReader::GetValue<platform::Vec3>("1,2"), V(platform::Vec3()));
    EXPECT_EQ(XReader::GetValue<Mood>("Wild"), V(XReader::EnumValue{7}));
    // An unknown enum name and a type with no conversion, such as double, both give a default
    // Value.
    EXPECT_EQ(XReader::GetValue<Mood>("Nope"), V());
    EXPECT_EQ(XReader::GetValue<double>("1"), V());
}

TEST(XReader, LeadingByteOrderMarkIsNotPartOfTheFirstColumnName) {
    // If the mark stayed in the text, the first column would not be called "id" and the field
    // would not be filled.
    for (const char* text :
         {"\xEF\xBB\xBFid\tsongName\n7\tIntro\n", "\xEF\xBB\xBFid\tsongName\r\n7\tIntro\r\n"}) {
        auto songs = Songs(text);
        ASSERT_EQ(songs.size(), 1u);
        EXPECT_EQ(songs[0].id, 7);
        EXPECT_EQ(songs[0].songName.get(), "Intro");
    }
    // The literal is split after the mark because "c" is a hex digit and would otherwise be read
    // as part of the last escape.
    auto r = XReader::LoadVerticalData<Row>(
        "\xEF\xBB\xBF"
        "count\t3\n",
        '\t');
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->count, 3);
    // Only a leading mark is dropped: inside a cell it is text.
    EXPECT_EQ(OneRow("title", "a\xEF\xBB\xBF").title, "a\xEF\xBB\xBF");
}

TEST(XReader, CellsLoseUnicodeWhiteSpaceToo) {
    const std::pair<const char*, const char*> cases[] = {
        {"\xC2\xA0"
         "Intro\xC2\xA0",
         "Intro"},                                       // no-break space
        {"\xE3\x80\x80Intro\xE3\x80\x80", "Intro"},      // ideographic space
        {"\xE2\x80\xAF \vIntro \xE2\x80\x89", "Intro"},  // narrow no-break, thin space, ASCII
        {"Auld\xC2\xA0Lang", "Auld\xC2\xA0Lang"},        // inside the text it stays
        {"\xC2\xA0", ""},
    };
    for (const auto& [cell, want] : cases) EXPECT_EQ(OneRow("title", cell).title, want) << cell;
    // The split is needed here too: the digits of "12" would extend the hex escape before them.
    EXPECT_EQ(OneRow("count",
                     "\xC2\xA0"
                     "12\xC2\xA0")
                  .count,
              12);
    EXPECT_EQ(OneRow("count\xC2\xA0", "5").count, 5);  // column names are trimmed the same way
}
