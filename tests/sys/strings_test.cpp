/*
 * Checks the small text and path helpers: conversion between UTF-16 and UTF-8, splitting at tabs,
 * flattening text to one line, adding a trailing separator, testing for a file and reading the
 * current folder. Well-formed text has to survive conversion both ways, while broken text is
 * checked in one direction only, because its replacement characters cannot be turned back. The
 * path tests work on real entries in temporary folders, and those that change the current folder
 * share a fixture that puts it back.
 */
#include "sys/strings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace vorlane {
namespace {

using namespace std::string_literals;

struct RoundTrip {
    const char* label;
    std::u16string wide;
    std::string narrow;
};

class WideNarrowRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(WideNarrowRoundTrip, ConvertsBothWays)
{
    const RoundTrip& c = GetParam();
    EXPECT_EQ(WideToNarrow(c.wide), c.narrow);
    EXPECT_EQ(NarrowToWide(c.narrow), c.wide);
}

// The rows sit at the edges where the encoded length changes. For example, U+1F600 is the pair
// D83D DE00 in UTF-16 and four bytes in UTF-8. The labels become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Strings, WideNarrowRoundTrip,
                         ::testing::Values(RoundTrip{"empty", u"", ""},
                                           RoundTrip{"ascii", u"deploy/install.xml", "deploy/install.xml"},
                                           RoundTrip{"two_bytes", u"caf\u00e9", "caf\xc3\xa9"},
                                           RoundTrip{"largest_two_bytes", u"\u07ff", "\xdf\xbf"},
                                           RoundTrip{"three_bytes", u"\u20ac", "\xe2\x82\xac"},
                                           RoundTrip{"last_before_surrogates", u"\ud7ff", "\xed\x9f\xbf"},
                                           RoundTrip{"first_after_surrogates", u"\ue000", "\xee\x80\x80"},
                                           RoundTrip{"largest_bmp", u"\uffff", "\xef\xbf\xbf"},
                                           RoundTrip{"surrogate_pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
                                           RoundTrip{"largest_code_point", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
                                           RoundTrip{"embedded_zero", u"a\0b"s, "a\0b"s},
                                           RoundTrip{"only_zero", u"\0"s, "\0"s}),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

// A row for one direction only: each test converts one of the two texts and expects the other.
struct Conversion {
    const char* label;
    std::u16string wide;
    std::string narrow;
};

// A lone surrogate cannot be written as UTF-8: it becomes U+FFFD ("\xef\xbf\xbd").
TEST(WideToNarrowTest, LoneSurrogatesBecomeReplacement)
{
    // A high surrogate may only take the next unit if that is a low one. In "high_then_pair", D800
    // is followed by another high surrogate, so it is replaced alone, and D83D DE00 still gives
    // U+1F600.
    const Conversion cases[] = {
        {"lone_high", u"a\xd800z"s, "a\xef\xbf\xbdz"},
        {"lone_low", u"a\xdc00z"s, "a\xef\xbf\xbdz"},
        {"high_at_end", u"a\xd83d"s, "a\xef\xbf\xbd"},
        {"low_before_high", u"\xdc00\xd800"s, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"high_then_pair", u"\xd800\xd83d\xde00"s, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {"high_then_zero", u"\xd800\0"s, "\xef\xbf\xbd\0"s},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(WideToNarrow(c.wide), c.narrow) << c.label;
}

// Each maximal broken subsequence gives one U+FFFD and decoding goes on at
// the first byte that does not belong to it.
TEST(NarrowToWideTest, MalformedSequencesBecomeReplacement)
{
    // In "truncated_three_bytes", E2 82 is a valid start and gives one replacement before the z.
    // In "overlong_three_bytes", E0 cannot be followed by 80, so E0, 80 and AF are replaced one by
    // one. Some literals are split because a hex escape takes in every hex digit after it: "\x80b"
    // would be a single escape.
    const Conversion cases[] = {
        {"stray_continuation", u"a\ufffdb",
         "a\x80"
         "b"},
        {"lead_c0_overlong", u"\ufffd\ufffd", "\xc0\xaf"},
        {"lead_c1_overlong", u"\ufffd\ufffd", "\xc1\xbf"},
        {"truncated_two_bytes_at_end", u"a\ufffd", "a\xc3"},
        {"truncated_three_bytes", u"\ufffdz", "\xe2\x82z"},
        {"truncated_four_bytes_at_end", u"\ufffd", "\xf0\x9f\x98"},
        {"overlong_three_bytes", u"\ufffd\ufffd\ufffd", "\xe0\x80\xaf"},
        {"encoded_surrogate", u"\ufffd\ufffd\ufffd", "\xed\xa0\x80"},
        {"above_largest_code_point", u"\ufffd\ufffd\ufffd\ufffd", "\xf4\x90\x80\x80"},
        {"lead_f5", u"\ufffd\ufffd", "\xf5\x80"},
        {"lead_ff", u"\ufffdx", "\xffx"},
        {"lead_then_ascii", u"\ufffdA\u00e9",
         "\xe2"
         "A\xc3\xa9"},
        {"zero_inside_sequence", u"\ufffd\0"s, "\xc3\0"s},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(NarrowToWide(c.narrow), c.wide) << c.label;
}

TEST(AddTrailingSeparatorTest, AppendsOnlyWhenMissing)
{
    // An empty path has to stay empty, since a separator would turn it into the root folder.
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"C:/temp", "C:/temp/"},
        {"C:/temp/", "C:/temp/"},
        {"C:\\temp\\", "C:\\temp\\/"}, // only '/' counts as a separator
        {"work//", "work//"},
        {"a", "a/"},
        {"caf\xe9", "caf\xe9/"},
    };
    for (const auto& c : cases) {
        // The function changes its argument in place, so it gets a copy and the row stays usable
        // for the message.
        std::string path = c.before;
        AddTrailingSeparator(path);
        EXPECT_EQ(path, c.after) << c.before;
    }
}

TEST(FileExistsTest, FilesFoldersAndMissingPaths)
{
    test::TempDir dir;
    test::WriteFile(dir.path() / "file.txt", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    std::filesystem::create_symlink(dir.path() / "file.txt", dir.path() / "good-link");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling-link");
    const std::string base = dir.folder();

    // Links are followed, so a dangling one counts as missing. The last row would pass for
    // file.txt if the path were cut at its zero byte, as a C string is.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {base + "file.txt", true},         {base + "folder", true},
        {base + "folder/", true},          {base, true},
        {base + "missing", false},         {base + "missing/file.txt", false},
        {base + "file.txt/inside", false}, {base + "good-link", true},
        {base + "dangling-link", false},   {"", false},
        {base + "file.txt\0tail"s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

// A name is the bytes the file system holds, whether or not they are UTF-8.
TEST(FileExistsTest, NamesAreBytes)
{
    test::TempDir dir;
    test::WriteFile(dir.path() / "caf\xc3\xa9.txt", "x");
    test::WriteFile(dir.path() / "caf\xe9.dat", "x");
    // The two files differ in extension, so neither can stand in for the other. The last row is
    // what the byte E9 would become after a trip through UTF-16, which must not be taken for the
    // real name.
    const struct {
        std::string name;
        bool exists;
    } cases[] = {
        {"caf\xc3\xa9.txt", true}, {"cafe.txt", false},        {"caf\xe9.txt", false},
        {"caf\xe9.dat", true},     {"caf\xc3\xa9.dat", false}, {"caf\xef\xbf\xbd.dat", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(dir.folder() + c.name), c.exists) << c.name;
}

// Restores the current directory when the test ends.
class CurrentDirTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a later test does not start in a folder that is gone.
    void TearDown() override { std::filesystem::current_path(m_saved); }

private:
    // Read when the fixture is built, before the test body can change the folder.
    std::filesystem::path m_saved = std::filesystem::current_path();
};

TEST(TabFields, SplitsAtEveryTab)
{
    using Fields = std::vector<std::string_view>;
    // The number of fields is the number of tabs plus one: three tabs give four fields here, with
    // an empty one between the neighbouring tabs.
    EXPECT_EQ(TabFields("a\tbc\t\td"), (Fields{"a", "bc", "", "d"}));
    EXPECT_EQ(TabFields("no tab"), (Fields{"no tab"}));
    EXPECT_EQ(TabFields(""), (Fields{""}));
    EXPECT_EQ(TabFields("\t"), (Fields{"", ""}));
}

TEST(OneLine, ControlCharactersBecomeBlanksAndOtherTextStays)
{
    EXPECT_EQ(OneLine(u"a\tb\nc\rd\x7F"
                      u"e\u00E9\u4E2D"),
              "a b c d e\xC3\xA9\xE4\xB8\xAD");
    // The length 8 counts the bytes a, tab, b, line feed, FF, 80, 7F and c. Bytes from 80 up stay
    // as they are even when they are not UTF-8.
    EXPECT_EQ(OneLine(std::string_view("a\tb\n\xFF\x80\x7F"
                                       "c",
                                       8)),
              "a b \xFF\x80 c");
    EXPECT_EQ(OneLine(WideString(u"\0x", 2)), " x");
    EXPECT_EQ(OneLine(std::string_view()), "");
}

TEST_F(CurrentDirTest, EndsWithOneSeparator)
{
    test::TempDir dir;
    std::filesystem::current_path(dir.path());
    // The expected path is read back from the system, because the temporary folder's own path may
    // lead through links.
    EXPECT_EQ(GetCurrentDir(), std::filesystem::current_path().string() + "/");

    std::filesystem::current_path("/");
    EXPECT_EQ(GetCurrentDir(), "/");
}

TEST_F(CurrentDirTest, EmptyWhenCurrentFolderIsGone)
{
    // The returned path is copied before dir is destroyed, and that destruction removes the folder
    // while the process is still in it. The assertion below confirms that it is gone.
    const std::filesystem::path gone = [] {
        test::TempDir dir;
        std::filesystem::current_path(dir.path());
        return dir.path();
    }();
    ASSERT_FALSE(std::filesystem::exists(gone));
    EXPECT_EQ(GetCurrentDir(), "");
}

} // namespace
} // namespace vorlane
