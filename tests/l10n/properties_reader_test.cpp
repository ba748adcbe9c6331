/*
 * Pins down how the bytes of a properties file become a table of UTF-16 keys and texts. The first
 * half tests the helpers that split pairs, decode escapes, read hex digits and trim blanks; the
 * second half runs ReadPropertiesFile on real files, where those rules meet line ends, comments,
 * duplicates and the length limit. The PropertiesFile fixture writes the bytes, reads them, and
 * gathers pairs and traced lines in members that are not reset between reads of one test.
 * Throughout, a key already in the table keeps its text.
 */
#include "l10n/properties_reader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace vorlane {
namespace {

using namespace std::string_literals;

// ---- Pure helpers -----------------------------------------------------------

struct SplitCase {
    std::u16string text;
    TextTable pairs;
};

class SplitPairsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPairsTest, CutsAtEverySeparator)
{
    // Starts empty because SplitPairs adds to the table it is given.
    TextTable pairs;
    SplitPairs(pairs, GetParam().text, u'=');
    // PrintToString is needed because a std::u16string cannot be streamed into the message.
    EXPECT_EQ(pairs, GetParam().pairs) << "text: " << ::testing::PrintToString(GetParam().text);
}

// Pieces are taken in twos, key then text. "a=b=c" gives a with b, then c with an empty text;
// "a==b" gives a and b, both with empty texts. A separator after a complete pair adds nothing, so
// "a=b=" is one pair, and an empty text gives none. Blanks stay, as trimming is a separate step.
INSTANTIATE_TEST_SUITE_P(
    PieceTable, SplitPairsTest,
    ::testing::Values(SplitCase{u"a=b", {{u"a", u"b"}}}, SplitCase{u"a=b=c=d", {{u"a", u"b"}, {u"c", u"d"}}},
                      SplitCase{u"a=b=c", {{u"a", u"b"}, {u"c", u""}}}, SplitCase{u"a==b", {{u"a", u""}, {u"b", u""}}},
                      SplitCase{u"k=", {{u"k", u""}}}, SplitCase{u"k", {{u"k", u""}}}, SplitCase{u"=v", {{u"", u"v"}}},
                      SplitCase{u"a=b=", {{u"a", u"b"}}}, SplitCase{u"=", {{u"", u""}}}, SplitCase{u"==", {{u"", u""}}},
                      SplitCase{u"", {}}, SplitCase{u"a : b c", {{u"a : b c", u""}}},
                      SplitCase{u"a=1=a=2", {{u"a", u"1"}}}, SplitCase{u" a = b ", {{u" a ", u" b "}}}));

TEST(SplitPairs, KeepsTheValueOfAKeyAlreadyPresent)
{
    // The existing "old" survives a=new, and the splitting goes on to add b.
    TextTable pairs{{u"a", u"old"}};
    SplitPairs(pairs, u"a=new=b=2", u'=');
    EXPECT_EQ(pairs, (TextTable{{u"a", u"old"}, {u"b", u"2"}}));
}

TEST(SplitPairs, UsesTheGivenSeparatorOnly)
{
    TextTable pairs;
    // With ':' as separator the '=' is an ordinary character: the pieces are "a", "b=c" and "d".
    SplitPairs(pairs, u"a:b=c:d", u':');
    EXPECT_EQ(pairs, (TextTable{{u"a", u"b=c"}, {u"d", u""}}));
}

struct DecodeCase {
    std::u16string line;
    std::u16string decoded;
};

class DecodeUnicodeEscapesTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUnicodeEscapesTest, Decodes)
{
    EXPECT_EQ(DecodeUnicodeEscapes(GetParam().line), GetParam().decoded)
        << "line: " << ::testing::PrintToString(GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Escapes, DecodeUnicodeEscapesTest,
                         ::testing::Values(DecodeCase{u"name=Caf\\u00e9", u"name=Caf\u00e9"},
                                           DecodeCase{u"a\\u003Db", u"a=b"},
                                           DecodeCase{u"\\u00C4\\u00e4", u"\u00C4\u00E4"},
                                           DecodeCase{u"\\uD83D\\uDE00", u"\U0001F600"},
                                           DecodeCase{u"\\uFFFF", u"\uFFFF"},
                                           // Doubled backslash stays doubled; the second one may start an escape.
                                           DecodeCase{u"\\\\", u"\\\\"}, DecodeCase{u"\\\\u0041", u"\\A"},
                                           // No other escape exists.
                                           DecodeCase{u"a\\nb\\t\\=", u"a\\nb\\t\\="},
                                           DecodeCase{u"\\U0041", u"\\U0041"}, DecodeCase{u"end\\", u"end\\"},
                                           // Non-digits count as 0, and all four characters are consumed.
                                           DecodeCase{u"\\u4G1x", u"\u4010"}, DecodeCase{u"\\u0=41rest", u"\u0041rest"},
                                           DecodeCase{u"\\u00zzB", u"\0B"s}, DecodeCase{u"a\\u0000b", u"a\0b"s},
                                           // Cut short by the end of the line: copied as it stands.
                                           DecodeCase{u"x\\u", u"x\\u"}, DecodeCase{u"x\\u4", u"x\\u4"},
                                           DecodeCase{u"\\u00e9\\u004", u"\u00E9\\u004"}, DecodeCase{u"", u""}));

TEST(HexDigits, ValuesOfDigitsAndNonDigits)
{
    // '/', ':', '@', 'G', '`' and 'g' sit directly beside the ranges of valid digits in ASCII, so
    // a range check that is off by one shows up here.
    const struct {
        char16_t c;
        int value;
    } cases[] = {
        {u'0', 0}, {u'9', 9}, {u'A', 10}, {u'F', 15}, {u'a', 10}, {u'f', 15}, {u'G', 0},     {u'g', 0},
        {u'/', 0}, {u':', 0}, {u'@', 0},  {u'`', 0},  {u' ', 0},  {u'\0', 0}, {u'\uFF11', 0} /* fullwidth one */};
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.c), c.value) << "char " << static_cast<int>(c.c);

    // The first argument supplies the highest four bits.
    EXPECT_EQ(HexQuadValue(u'1', u'2', u'3', u'4'), 0x1234);
    // The x counts as 0, giving F, F, 0, 1.
    EXPECT_EQ(HexQuadValue(u'F', u'f', u'x', u'1'), 0xFF01);
    // The largest value must not turn negative, as it would in a signed 16-bit result.
    EXPECT_EQ(HexQuadValue(u'f', u'f', u'f', u'f'), 0xFFFF);
}

TEST(TrimBlanks, RemovesSpacesAndTabsOnly)
{
    // Carriage returns, line feeds and no-break spaces are kept even at the ends. In the last row
    // only the plain spaces around the no-break space go.
    const struct {
        std::u16string text;
        std::u16string trimmed;
    } cases[] = {{u"  a b \t", u"a b"},
                 {u"\t \tx", u"x"},
                 {u"x", u"x"},
                 {u" \t ", u""},
                 {u"", u""},
                 {u"\ra\r", u"\ra\r"},
                 {u"\na\n", u"\na\n"},
                 {u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
                 {u" \u00A0 ", u"\u00A0"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << ::testing::PrintToString(c.text);
}

// ---- Reading files ------------------------------------------------------------

class PropertiesFile : public ::testing::Test {
protected:
    // Writes the bytes as a properties file and reads it into table, collecting the trace.
    void Read(const std::string& bytes)
    {
        // A second call writes the same path again, so only the newest bytes are read.
        test::WriteFile(m_dir.path() / "install_en.properties", bytes);
        ReadPropertiesFile(Path(), table, [this](const WideString& line) { trace.push_back(line); });
    }

    std::string Path() const { return m_dir.folder() + "install_en.properties"; }

    // Read clears neither member: a test that reads twice must clear them itself or expect the
    // sum.
    TextTable table;
    std::vector<WideString> trace;

private:
    test::TempDir m_dir;
};

struct FileCase {
    // Becomes the end of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    // A std::string, because some rows contain zero bytes; their literals need the s suffix to
    // keep what follows the zero.
    std::string bytes;
    TextTable pairs;
};

// Adds only the parameter interface: TestWithParam would bring in a second ::testing::Test base
// beside the fixture's.
class PropertiesFileFormat : public PropertiesFile, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PropertiesFileFormat, YieldsPairs)
{
    Read(GetParam().bytes);
    // Duplicates are settled on untrimmed keys in sort order. For "k =2" followed by "k=1" the raw
    // keys are "k " and "k"; "k" sorts first, so 1 wins whichever line comes first. " k" sorts
    // before "k" because a blank is smaller than a letter, so there the text 2 wins.
    EXPECT_EQ(table, GetParam().pairs);
}

// Only the carriage return directly before a line feed belongs to the line end: "a=1\r\r\n" keeps
// one, and "c=3\r" at the end of the file keeps its own. "a=1\rb=2" is therefore a single line
// with the pieces "a", "1\rb" and "2". In the description rows a text loses its first bracket only
// if the key contains "description" and the text both starts with [G'' and ends with ]; the
// closing bracket stays.
INSTANTIATE_TEST_SUITE_P(
    Format, PropertiesFileFormat,
    ::testing::Values(
        FileCase{"BlanksAroundKeyAndTextTrimmed", "title = Hello\n", {{u"title", u"Hello"}}},
        FileCase{"TabsTrimmed", "\tk\t=\t v \t\n", {{u"k", u"v"}}},
        FileCase{"LastLineWithoutBreak", "a=1\nb=2", {{u"a", u"1"}, {u"b", u"2"}}},
        FileCase{"CrLfLineEnds", "a=1\r\nb=2\r\n", {{u"a", u"1"}, {u"b", u"2"}}},
        FileCase{"CrElsewhereKept", "a=1\r\r\nb=x\ry\nc=3\r", {{u"a", u"1\r"}, {u"b", u"x\ry"}, {u"c", u"3\r"}}},
        FileCase{"LoneCrIsNoLineEnd", "a=1\rb=2\n", {{u"a", u"1\rb"}, {u"2", u""}}},
        FileCase{"CtrlZEndsInput", "a=1\nb=2\x1A\nc=3\n", {{u"a", u"1"}, {u"b", u"2"}}},
        FileCase{"CtrlZMidLine",
                 "a=1\x1A"
                 "b=2\nc=3",
                 {{u"a", u"1"}}},
        FileCase{"ZeroByteEndsLineText", "a=1\0junk=x\nb=2\n"s, {{u"a", u"1"}, {u"b", u"2"}}},
        FileCase{"ZeroByteFirstIsEmptyLine", "\0a=1\nb=2\n"s, {{u"b", u"2"}}},
        FileCase{"CommentOnlyInFirstColumn", "#a=1\n # x=1\n!c=3\n\n", {{u"# x", u"1"}, {u"!c", u"3"}}},
        FileCase{"EscapedHashIsNoComment", "\\u0023x=1\n", {{u"#x", u"1"}}},
        FileCase{"Latin1BytesAreCharacters",
                 "name=Caf\xE9\nn\xFF=\x80\x9F\n",
                 {{u"name", u"Caf\u00E9"}, {u"n\u00FF", u"\u0080\u009F"}}},
        FileCase{"EscapeEqualsDirectByte", "a=Caf\\u00e9\nb=Caf\xE9\n", {{u"a", u"Caf\u00E9"}, {u"b", u"Caf\u00E9"}}},
        FileCase{"EscapedSeparatorSeparates", "a\\u003Db\n", {{u"a", u"b"}}},
        FileCase{"ZeroEscapeEndsLineText", "k=ab\\u0000cd=e\nm=1\n", {{u"k", u"ab"}, {u"m", u"1"}}},
        FileCase{"NoContinuationLines", "a=b\\\nc=d\n", {{u"a", u"b\\"}, {u"c", u"d"}}},
        FileCase{"ColonAndBlankDoNotSeparate", "a:b c\n", {{u"a:b c", u""}}},
        FileCase{"EmptyKey", "=Untitled\n", {{u"", u"Untitled"}}},
        FileCase{"SeveralPairsPerLine", "a=b=c=d\n", {{u"a", u"b"}, {u"c", u"d"}}}, FileCase{"EmptyFile", "", {}},
        // Duplicates: first raw key in the file wins, then the first raw key in sort order.
        FileCase{"FirstInFileWins", "k=1\nk=2\n", {{u"k", u"1"}}},
        FileCase{"LeftmostInLineWins", "k=1=k=2\n", {{u"k", u"1"}}},
        FileCase{"RawKeyOrderBeatsFileOrder", "k =2\nk=1\n", {{u"k", u"1"}}},
        FileCase{"RawKeyOrderBeatsFileOrderToo", "k=1\nk =2\n", {{u"k", u"1"}}},
        FileCase{"LeadingBlankSortsFirst", "k=1\n k=2\n", {{u"k", u"2"}}},
        // Description texts.
        FileCase{"DescriptionLosesOpeningBracket",
                 "feature.description=[G''Text]\n",
                 {{u"feature.description", u"G''Text]"}}},
        FileCase{
            "DescriptionWithoutMarkerUnchanged", "feature.description=[Text]\n", {{u"feature.description", u"[Text]"}}},
        FileCase{"MarkerOutsideDescriptionUnchanged", "feature.name=[G''Text]\n", {{u"feature.name", u"[G''Text]"}}},
        FileCase{"DescriptionKeyIsCaseSensitive", "x.Description=[G''T]\n", {{u"x.Description", u"[G''T]"}}},
        FileCase{"DescriptionRuleAfterTrimming", " adescriptionz = [G''T] \n", {{u"adescriptionz", u"G''T]"}}},
        FileCase{"DescriptionNeedsClosingBracket", "description=[G''Text\n", {{u"description", u"[G''Text"}}},
        FileCase{"DescriptionShortest", "description=[G'']\n", {{u"description", u"G'']"}}},
        FileCase{"DescriptionMarkerEscaped", "description=\\u005BG''x]\n", {{u"description", u"G''x]"}}}),
    [](const ::testing::TestParamInfo<FileCase>& testInfo) { return std::string(testInfo.param.name); });

// One long line between two short ones; the fields say how it is built and whether reading gets
// past it.
struct LimitCase {
    const char* name;
    std::size_t length;    // characters of the long line, line break excluded
    std::string lineBreak; // after the long line
    bool comment;          // whether the long line is a comment
    bool later;            // whether the lines after it are read
};

class PropertiesLineLimit : public PropertiesFile, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PropertiesLineLimit, LongerLineEndsTheReading)
{
    const LimitCase& c = GetParam();
    const std::string lead = c.comment ? "#" : "long=";
    // The lead counts towards the length: for 2047 and "long=" that leaves 2042 fill characters. A
    // length shorter than the lead would wrap around, as the subtraction is unsigned.
    const std::string longLine = lead + std::string(c.length - lead.size(), 'x');
    Read("first=1\n" + longLine + c.lineBreak + "after=2\n");

    // What was read before the long line is kept in both outcomes.
    EXPECT_EQ(table.count(u"first"), 1u);
    EXPECT_EQ(table.count(u"after"), c.later ? 1u : 0u);
    // A comment never yields the key, so there is nothing to check for it.
    if (!c.comment) {
        EXPECT_EQ(table.count(u"long"), c.later ? 1u : 0u);
    }
    // Three traced lines if reading goes on, comment included. Otherwise one: the overlong line
    // itself is not traced either.
    EXPECT_EQ(trace.size(), c.later ? 3u : 1u);
}

// 2047 characters is the longest line that is read. The carriage return of a CR LF pair is not
// counted, but in "\r\r\n" the first one is, which brings 2047 to 2048 and ends the reading.
// Comments are under the same limit.
INSTANTIATE_TEST_SUITE_P(Limit, PropertiesLineLimit,
                         ::testing::Values(LimitCase{"Fits", 2047, "\n", false, true},
                                           LimitCase{"FitsWithCrLf", 2047, "\r\n", false, true},
                                           LimitCase{"TooLong", 2048, "\n", false, false},
                                           LimitCase{"TooLongComment", 2048, "\n", true, false},
                                           LimitCase{"FarTooLong", 100000, "\n", false, false},
                                           LimitCase{"StrayCrCounts", 2047, "\r\r\n", false, false}),
                         [](const ::testing::TestParamInfo<LimitCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(PropertiesFile, LongestLineAtEndWithoutBreakIsRead)
{
    // Two characters for "k=" and 2045 for the text make exactly 2047, with the end of the file in
    // place of a line break.
    Read("k=" + std::string(2045, 'v'));
    ASSERT_EQ(table.count(u"k"), 1u);
    EXPECT_EQ(table.at(u"k").size(), 2045u);
}

TEST_F(PropertiesFile, ZeroBytesCountTowardsTheLimit)
{
    // "k=1" and 2044 zero bytes make 2047 characters, so the line is read although its text ends
    // at the first zero.
    Read("first=1\nk=1"s + std::string(2044, '\0') + "\nafter=2\n");
    EXPECT_EQ(table, (TextTable{{u"first", u"1"}, {u"k", u"1"}, {u"after", u"2"}}));
    // Without this the k and after of the first read would still be in the table and hide the
    // result of the second.
    table.clear();
    // One more zero byte makes 2048: k is lost along with everything after it.
    Read("first=1\nk=1"s + std::string(2045, '\0') + "\nafter=2\n");
    EXPECT_EQ(table, (TextTable{{u"first", u"1"}}));
}

TEST_F(PropertiesFile, TraceReceivesEveryLineAsRead)
{
    Read("#comment\n\n k = v\\u0041\r\nx\ry\n\0hidden\nz=1\0tail\nlast"s);
    // Lines arrive before decoding and trimming, comments and empty lines included, but without
    // their line end and without anything from a zero byte on.
    const std::vector<WideString> expected{u"#comment", u"", u" k = v\\u0041", u"x\ry", u"", u"z=1", u"last"};
    EXPECT_EQ(trace, expected);
}

TEST_F(PropertiesFile, TraceStopsWhereTheReadingStops)
{
    // The literal is split because "\x1Ac" would be read as one longer hex escape. The part of the
    // line in front of the 0x1A byte is still traced.
    Read("a=1\nb=2\x1A"
         "c=3\n");
    EXPECT_EQ(trace, (std::vector<WideString>{u"a=1", u"b=2"}));
    Read("a=1\n" + std::string(2048, 'x') + "\nc=3\n");
    // The third entry comes from the second read, whose overlong line and c=3 are missing.
    EXPECT_EQ(trace, (std::vector<WideString>{u"a=1", u"b=2", u"a=1"}));
}

TEST_F(PropertiesFile, AddsToTheTableWithoutReplacing)
{
    table = {{u"a", u"kept"}, {u"z", u"other"}};
    Read("a=new\nb=2\n");
    EXPECT_EQ(table, (TextTable{{u"a", u"kept"}, {u"b", u"2"}, {u"z", u"other"}}));
}

TEST_F(PropertiesFile, MissingFileAddsNothing)
{
    table = {{u"a", u"1"}};
    bool traced = false;
    // The table must stay as it was, and the callback must not be called even once.
    ReadPropertiesFile(Path() + ".missing", table, [&](const WideString&) { traced = true; });
    EXPECT_EQ(table, (TextTable{{u"a", u"1"}}));
    EXPECT_FALSE(traced);
}

TEST_F(PropertiesFile, PathWithZeroOpensNothing)
{
    // Puts a readable file at the path up to the zero. If the name were cut there, as a C string
    // is, a=1 would turn up in the table.
    Read("a=1\n");
    table.clear();
    ReadPropertiesFile(Path() + "\0.other"s, table, {});
    EXPECT_TRUE(table.empty());
}

TEST_F(PropertiesFile, FolderAddsNothing)
{
    const test::TempDir folder;
    bool traced = false;
    // On Linux a folder can be opened for reading and fails only when read, so a successful open
    // proves nothing.
    ReadPropertiesFile(folder.path().string(), table, [&](const WideString&) { traced = true; });
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(traced);
}

TEST_F(PropertiesFile, NamedPipeAddsNothing)
{
    const test::TempDir folder;
    const std::string pipe = folder.folder() + "install_en.properties";
    // No one writes to this pipe. A plain blocking open for reading would wait for a writer, and
    // the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ReadPropertiesFile(pipe, table, {});
    EXPECT_TRUE(table.empty());
}

TEST(PropertiesFileRead, ReadsWithoutTrace)
{
    test::TempDir dir;
    test::WriteFile(dir.path() / "p.properties", "a=1\n");
    TextTable table;
    // An empty callback is allowed: the pairs must be read all the same.
    ReadPropertiesFile(dir.folder() + "p.properties", table, {});
    EXPECT_EQ(table, (TextTable{{u"a", u"1"}}));
}

TEST(PropertiesFileRead, PathWithNonAsciiCharacters)
{
    // UTF-8 and Latin-1 bytes: the folder name is whatever the file system holds.
    for (const std::string folder : {"K\xC3\xA4t", "K\xE4t"}) {
        test::TempDir dir;
        test::WriteFile(dir.path() / folder / "p.properties", "a=1\n");
        TextTable table;
        // The path's bytes must reach the file system unchanged. "K\xE4t" is not valid UTF-8, so a
        // conversion on the way would miss the file.
        ReadPropertiesFile(dir.folder() + folder + "/p.properties", table, {});
        EXPECT_EQ(table, (TextTable{{u"a", u"1"}})) << folder;
    }
}

} // namespace
} // namespace vorlane
