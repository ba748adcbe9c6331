/*
 * Checks how TextLookup answers keys from a kit's deploy/install_en.properties: matches are exact,
 * and a key that is not there gives an empty text. The tests write that file into a temporary
 * folder, build a lookup on the folder and ask it for keys. Several then write the file again
 * behind a lookup that has already been asked, which shows that the first lookup settles the table
 * for that object. The order of writing and asking therefore carries the meaning of those tests.
 */
#include "l10n/text_lookup.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorlane {
namespace {

namespace fs = std::filesystem;

// One kit folder in a private temporary folder.
class TextLookupTest : public ::testing::Test {
protected:
    void WriteTexts(const std::string& bytes) { test::WriteFile(PropertiesPath(), bytes); }
    fs::path PropertiesPath() const { return m_kit.path() / "deploy" / "install_en.properties"; }
    std::string KitFolder() const { return m_kit.folder(); }
    const fs::path& KitPath() const { return m_kit.path(); }

private:
    test::TempDir m_kit;
};

TEST_F(TextLookupTest, AnswersKeysOfTheKitsProperties)
{
    // The line with nothing before its equals sign is stored under the empty key, so asking for an
    // empty key gives "Untitled". The line "empty=" is a pair too, but LookupText answers it just
    // as it answers a missing key.
    WriteTexts("feature.name=Core Tools\nempty=\n=Untitled\nUpper=U\n");
    TextLookup texts(KitFolder());

    // The last two keys differ from "feature.name" by one trailing space and by one dropped
    // letter: keys are neither trimmed nor matched by prefix.
    const struct {
        std::u16string key;
        std::u16string text;
    } cases[] = {{u"feature.name", u"Core Tools"},
                 {u"missing", u""},
                 {u"empty", u""},
                 {u"", u"Untitled"},
                 {u"upper", u""},
                 {u"Upper", u"U"},
                 {u"feature.name ", u""},
                 {u"feature.nam", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(texts.LookupText(c.key), c.text) << ::testing::PrintToString(c.key);
}

TEST_F(TextLookupTest, KitFolderWithoutTrailingSeparator)
{
    WriteTexts("a=1\n");
    TextLookup texts(KitPath().string());
    EXPECT_EQ(texts.LookupText(u"a"), u"1");
}

TEST_F(TextLookupTest, NothingToReadLeavesEveryTextEmpty)
{
    TextLookup texts(KitFolder());
    EXPECT_EQ(texts.LookupText(u"a"), u"");
    EXPECT_TRUE(texts.Table().empty());
}

TEST_F(TextLookupTest, FolderNamedLikeTheFileYieldsNothing)
{
    // The path exists but is a directory, so a check for existence alone would not be enough
    // before reading.
    fs::create_directories(PropertiesPath());
    TextLookup texts(KitFolder());
    EXPECT_EQ(texts.LookupText(u"a"), u"");
    EXPECT_TRUE(texts.Table().empty());
}

// A kit's texts are read once: a properties file without pairs is not read
// again at every lookup (nor echoed again), and a file that appears later
// belongs to the next loading of the kit.
TEST_F(TextLookupTest, TextsWithoutPairsAreReadOnce)
{
    WriteTexts("# only a comment\n");
    std::vector<WideString> trace;
    TextLookup texts(KitFolder(), [&](const WideString& line) { trace.push_back(line); });
    // Three lookups, one echoed line: an empty table cannot serve as the sign that nothing has
    // been loaded yet, or the comment line would be echoed three times.
    for (const char16_t* key : {u"a", u"b", u"a"})
        EXPECT_EQ(texts.LookupText(key), u"");
    EXPECT_EQ(trace, std::vector<WideString>{u"# only a comment"});

    WriteTexts("a=1\n");
    EXPECT_EQ(texts.LookupText(u"a"), u"");
    EXPECT_EQ(TextLookup(KitFolder()).LookupText(u"a"), u"1");
}

TEST_F(TextLookupTest, AMissingFileIsLookedForOnce)
{
    TextLookup texts(KitFolder());
    EXPECT_EQ(texts.LookupText(u"a"), u"");
    // The file appears only after the first lookup has failed to find it, and that failure is
    // remembered.
    WriteTexts("a=1\n");
    EXPECT_EQ(texts.LookupText(u"a"), u"");
}

TEST_F(TextLookupTest, LoadedTextsAreNotReadAgain)
{
    WriteTexts("a=1\n");
    std::vector<WideString> trace;
    TextLookup texts(KitFolder(), [&](const WideString& line) { trace.push_back(line); });
    EXPECT_EQ(texts.LookupText(u"a"), u"1");

    // Both a changed value and a new key stay unseen: "a" is still 1 and "b" is unknown.
    WriteTexts("a=2\nb=3\n");
    EXPECT_EQ(texts.LookupText(u"a"), u"1");
    EXPECT_EQ(texts.LookupText(u"b"), u"");
    EXPECT_EQ(trace, std::vector<WideString>{u"a=1"});
}

TEST(TextLookup, EachKitHasItsOwnTexts)
{
    test::TempDir first;
    test::TempDir second;
    test::WriteFile(first.path() / "deploy" / "install_en.properties", "feature.name=First\nonly.first=1\n");
    test::WriteFile(second.path() / "deploy" / "install_en.properties", "feature.name=Second\n");

    TextLookup firstTexts(first.folder());
    TextLookup secondTexts(second.folder());
    EXPECT_EQ(firstTexts.LookupText(u"feature.name"), u"First");
    EXPECT_EQ(secondTexts.LookupText(u"feature.name"), u"Second");
    EXPECT_EQ(secondTexts.LookupText(u"only.first"), u"");
}

// Restores the current directory when it goes.
class CurrentDirGuard {
public:
    // The member is initialized before the body runs, so it holds the old directory and not the
    // new one.
    explicit CurrentDirGuard(const fs::path& dir) : m_previous(fs::current_path()) { fs::current_path(dir); }
    ~CurrentDirGuard() { fs::current_path(m_previous); }
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    fs::path m_previous;
};

TEST(TextLookup, EmptyKitFolderMeansTheCurrentDirectory)
{
    test::TempDir kit;
    test::WriteFile(kit.path() / "deploy" / "install_en.properties", "a=here\n");
    // Declared after the kit folder and so destroyed before it: the process has left the folder by
    // the time the folder's own destructor runs.
    const CurrentDirGuard inKit(kit.path());
    TextLookup texts("");
    EXPECT_EQ(texts.LookupText(u"a"), u"here");
}

} // namespace
} // namespace vorlane
