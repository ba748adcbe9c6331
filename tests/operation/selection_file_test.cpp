/*
 * Checks the text file that holds a choice of feature ids, one to a line with optional # comments.
 * The parsing tests pin which text gives which ids and which line a refusal names; the reading
 * tests feed the same format through a path and a pipe. The writing tests then close the circle:
 * what is written must read back as the same ids, an id that could not do so is refused, and a
 * refused write leaves the old file as it was.
 */
#include "operation/selection_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace vorlane::test {
namespace {

using Ids = std::vector<WideString>;

struct ParseCase {
    const char* what;
    std::string text;
    Ids ids;
};

TEST(SelectionFileTest, ParsesIdsCommentsAndBlankLines)
{
    // A # starts a comment only at the start of a line, after optional blanks, or right after a
    // blank. So "help  # the manual" gives "help", while "a#b" and "c# d" are ids as a whole, the
    // # there following a letter.
    const ParseCase cases[] = {
        {"empty", "", {}},
        {"one without a final line break", "Quillon.Help", {u"Quillon.Help"}},
        {"lines in their order", "b\na\nc\n", {u"b", u"a", u"c"}},
        {"comment lines and blank lines", "# chosen for 1.2\n\n  \t\nhelp\n   # indented\n", {u"help"}},
        {"a comment after an id", "help  # the manual\ndocs\t#x\n", {u"help", u"docs"}},
        {"a # inside an id is part of it", "a#b\nc# d\n", {u"a#b", u"c# d"}},
        {"blanks around an id", "  \thelp \t\n", {u"help"}},
        {"blanks inside an id are kept", "two words\n", {u"two words"}},
        {"CRLF line ends", "a\r\nb\r\n", {u"a", u"b"}},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "a\n",
         {u"a"}},
        {"each id once", "a\nb\na\n", {u"a", u"b"}},
        {"UTF-8 ids", "\xC3\xA9t\xC3\xA9\n\xE6\x97\xA5\xF0\x9F\x98\x80\n", {u"\u00e9t\u00e9", u"\u65e5\U0001F600"}},
    };
    for (const ParseCase& c : cases) {
        // The second argument is only a name for messages; no file called ids.txt is read.
        const Result<Ids> ids = ParseSelection(c.text, "ids.txt");
        ASSERT_TRUE(ids) << c.what << ": " << ids.message();
        EXPECT_EQ(*ids, c.ids) << c.what;
    }
}

TEST(SelectionFileTest, RefusesWhatIsNotText)
{
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\nb\0c\n", 6), "ids.txt: line 2 "},
        {"ok\n\nbad\xFF\n", "ids.txt: line 3 "},
        {"\xC3(\n", "ids.txt: line 1 "},
        {std::string("PK\x03\x04\x14\x00", 6), "ids.txt: line 1 "},
        {"a\x1B[0m\n", "ids.txt: line 1 "},
    };
    for (const auto& [text, start] : cases) {
        const Result<Ids> ids = ParseSelection(text, "ids.txt");
        ASSERT_FALSE(ids) << start;
        EXPECT_TRUE(ids.message().starts_with(start)) << ids.message();
        // The message must stay on one line, even though the text it complains about has line
        // breaks.
        EXPECT_EQ(ids.message().find('\n'), std::string::npos) << ids.message();
    }
}

TEST(SelectionFileTest, ReadsFromAPathAndFromADescriptor)
{
    TempDir temp;
    WriteFile(temp.path() / "ids", "# kept out\nhelp\nsamples\n");
    const Result<Ids> fromPath = ReadSelectionFile(temp.folder() + "ids");
    ASSERT_TRUE(fromPath) << fromPath.message();
    EXPECT_EQ(*fromPath, (Ids{u"help", u"samples"}));

    std::array<int, 2> pipeEnds{};
    ASSERT_EQ(::pipe(pipeEnds.data()), 0);
    const std::string text = "one\n# two\nthree\n";
    // Nobody reads the pipe yet, so the text has to fit into the pipe's buffer, or this write
    // would block for good.
    ASSERT_EQ(::write(pipeEnds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(pipeEnds[1]);
    // The write end is closed by now, which is what gives the reader an end of input; with it
    // still open, reading to the end would wait forever.
    const Result<Ids> fromPipe = ReadSelectionFrom(pipeEnds[0], "standard input");
    ::close(pipeEnds[0]);
    ASSERT_TRUE(fromPipe) << fromPipe.message();
    EXPECT_EQ(*fromPipe, (Ids{u"one", u"three"}));

    const Result<Ids> missing = ReadSelectionFile(temp.folder() + "nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(), "cannot open " + temp.folder() + "nowhere: No such file or directory");
    // A folder can be opened for reading, but the read itself fails, hence "cannot read" here and
    // "cannot open" for the missing file.
    const Result<Ids> folder = ReadSelectionFile(temp.folder());
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.message().starts_with("cannot read " + temp.folder())) << folder.message();
}

TEST(SelectionFileTest, WrittenFileReadsBackTheSameIds)
{
    TempDir temp;
    // The second text of an entry goes into the comment behind the id. Its line break must become
    // a space, or "line break" would stand on a line of its own and read back as another id.
    const std::vector<SelectionEntry> entries = {
        {u"Quillon.Help", u"Help and manual"},
        {u"a#b", u"name with\nline break"},
        {u"two words", u""},
        {u"\u00e9t\u00e9", u"\u65e5\u672c"},
    };
    const std::string path = temp.folder() + "selection.txt";
    ASSERT_TRUE(WriteSelectionFile(path, entries));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("Quillon.Help  # Help and manual\n"), std::string::npos) << text;
    EXPECT_NE(text.find("a#b  # name with line break\n"), std::string::npos) << text;
    const Result<Ids> back = ReadSelectionFile(path);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(*back, (Ids{u"Quillon.Help", u"a#b", u"two words", u"\u00e9t\u00e9"}));
    // Only the file itself is left in the folder: no temporary beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

TEST(SelectionFileTest, ReplacesAFileKeepingItsPermissions)
{
    TempDir temp;
    const std::string path = temp.folder() + "selection.txt";
    WriteFile(path, "old\n");
    // Owner-only permissions differ from what a new file gets under a usual umask, such as 0644,
    // so a replacement that ignored the old file's mode would show.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const std::vector<SelectionEntry> entries = {{u"new", u""}};
    ASSERT_TRUE(WriteSelectionFile(path, entries));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(*ReadSelectionFile(path), (Ids{u"new"}));
}

TEST(SelectionFileTest, RefusesIdsThatWouldNotReadBack)
{
    TempDir temp;
    const std::string path = temp.folder() + "selection.txt";
    WriteFile(path, "kept\n");
    // Written as they are, these would come back as something else or not at all: "#help" is a
    // comment, " help" loses its blank, "a\nb" becomes two ids and "a #b" is cut to "a".
    const WideString bad[] = {u"", u"#help", u" help", u"help\t", u"a\nb", u"a #b", u"a\rb", u"a\x01"};
    for (const WideString& id : bad) {
        // The bad id follows a good one, so a refusal must cover the entire list and not just stop
        // after the entries before it.
        const std::vector<SelectionEntry> entries = {{u"fine", u""}, {id, u"x"}};
        const Status written = WriteSelectionFile(path, entries);
        ASSERT_FALSE(written) << WideToNarrow(id);
        EXPECT_EQ(written.message().find('\n'), std::string::npos) << written.message();
    }
    // After all these refusals the file still has its first content, so the ids are turned down
    // before the target is replaced.
    EXPECT_EQ(ReadFile(path), "kept\n");
}

TEST(SelectionFileTest, AFolderThatCannotBeWrittenLeavesNothing)
{
    TempDir temp;
    const std::vector<SelectionEntry> entries = {{u"a", u""}};
    // The folder "missing" does not exist, so the write already fails at the new file that it
    // makes beside the target.
    const Status written = WriteSelectionFile(temp.folder() + "missing/selection.txt", entries);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.message().starts_with("cannot create a file beside ")) << written.message();
}

} // namespace
} // namespace vorlane::test
