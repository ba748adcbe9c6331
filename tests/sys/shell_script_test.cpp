/*
 * Writes scripts to one path in a temporary folder and checks their bytes, their permissions and
 * what else the folder holds. Lines come in as UTF-16 and are stored as UTF-8, each with a line
 * feed, followed by a closing exit line. A call either replaces whatever has that name or fails
 * and leaves the folder as it was. The last test hands a written script to /bin/sh to show that it
 * runs.
 */
#include "sys/shell_script.h"

#include "support/temp_dir.h"
#include "support/tree_helpers.h"
#include "sys/command_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

using namespace std::string_literals;

class WriteShellScriptTest : public ::testing::Test {
protected:
    fs::path file() const { return m_dir.path() / "expand.sh"; }
    std::string File() const { return file().string(); }
    // Lists the files and links in the folder, so a working file left beside the script would show
    // up.
    std::set<std::string> Entries() const { return test::FilesBelow(m_dir.path()); }

private:
    test::TempDir m_dir;
};

TEST_F(WriteShellScriptTest, StoresLinesWithLineFeedsAndExit)
{
    const struct {
        const char* label;
        std::vector<WideString> lines;
        std::string bytes;
    } cases[] = {
        {"three_lines", {u"a", u"", u"b"}, "a\n\nb\nexit\n"},
        {"no_lines", {}, "exit\n"},
        {"e_acute_as_utf8", {u"echo caf\u00e9"}, "echo caf\xc3\xa9\nexit\n"},
        {"beyond_latin1", {u"\u20ac \U0001F600"}, "\xe2\x82\xac \xf0\x9f\x98\x80\nexit\n"},
        {"shell_text_unchanged",
         {u"cd \"$1\" && zip -R -q -y \"$2\" '*'"},
         "cd \"$1\" && zip -R -q -y \"$2\" '*'\nexit\n"},
    };
    // The cases share one path, so from the second on each call also replaces a script: "no_lines"
    // writes 5 bytes over the 10 of "three_lines", and a leftover tail would show.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteShellScript(File(), c.lines)) << c.label;
        EXPECT_EQ(test::ReadFile(file()), c.bytes) << c.label;
        EXPECT_EQ(test::PermissionsOf(file()), fs::perms::owner_all) << c.label;
        EXPECT_EQ(Entries(), std::set<std::string>{"expand.sh"}) << c.label; // nothing left beside it
    }
}

TEST_F(WriteShellScriptTest, ReplacesAnExistingFile)
{
    // The old file is longer than the new one and read-only, so neither its length nor its mode
    // may carry over.
    test::WriteFile(file(), std::string(10000, 'z'));
    fs::permissions(file(), fs::perms::owner_read);
    ASSERT_TRUE(WriteShellScript(File(), {u"true"}));
    EXPECT_EQ(test::ReadFile(file()), "true\nexit\n");
    EXPECT_EQ(test::PermissionsOf(file()), fs::perms::owner_all);
}

TEST_F(WriteShellScriptTest, ReplacesAPlantedLinkInsteadOfWritingThroughIt)
{
    const fs::path target = file().parent_path() / "victim";
    test::WriteFile(target, "precious");
    fs::create_symlink(target, file());
    ASSERT_TRUE(WriteShellScript(File(), {u"true"}));
    EXPECT_FALSE(fs::is_symlink(file()));
    EXPECT_EQ(test::ReadFile(file()), "true\nexit\n");
    EXPECT_EQ(test::ReadFile(target), "precious");
}

TEST_F(WriteShellScriptTest, UnstorableLinesWriteNothing)
{
    // The s suffix keeps the full length of the literal. Without it the "zero" line would end at
    // its zero and be a valid "a".
    const struct {
        const char* label;
        WideString line;
    } cases[] = {
        {"lone_high_surrogate", u"a\xd800z"s},  {"lone_low_surrogate", u"a\xdc00"s},
        {"high_surrogate_at_end", u"a\xd83d"s}, {"zero", u"a\0b"s},
        {"line_feed", u"a\nrm -rf /"},          {"carriage_return", u"a\r"},
    };
    test::WriteFile(file(), "old\n");
    for (const auto& c : cases) {
        // The bad line stands between two good ones, so a writer that stored lines as it converted
        // them would already have changed the file.
        EXPECT_FALSE(WriteShellScript(File(), {u"first", c.line, u"last"})) << c.label;
        EXPECT_EQ(test::ReadFile(file()), "old\n") << c.label;
        EXPECT_EQ(Entries(), std::set<std::string>{"expand.sh"}) << c.label;
    }
}

TEST_F(WriteShellScriptTest, MissingFolderGivesFalseAndCreatesNothing)
{
    EXPECT_FALSE(WriteShellScript(File() + ".d/inner/pack.sh", {u"true"}));
    EXPECT_FALSE(WriteShellScript("", {u"true"}));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(WriteShellScriptTest, WrittenScriptRunsWithPositionalArguments)
{
    // The script's own exit comes before the appended one, so its status 7 must reach the caller.
    ASSERT_TRUE(WriteShellScript(File(), {u"printf '%s' \"$1\" >&2", u"exit 7"}));
    const CommandResult result = RunCommand({"/bin/sh", file().string(), "a b; $(echo no)"});
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_EQ(result.errorOutput, "a b; $(echo no)");
}

} // namespace
} // namespace vorlane
