/*
 * Checks the deletion of files by name prefix, both on real folder trees and on bare names. The
 * generated-tree test builds the same tree twice from one seed, clears one copy prefix by prefix
 * with helper walks and the other with a single call, and compares what is left. The fixture tests
 * cover permissions, failures, a missing root and names that are not UTF-8. The last tests need no
 * disk: they hold PrefixMatcher against plain pattern matching and check the decision made from an
 * archive entry's name alone.
 */
#include "plan/prefix_deletion.h"

#include "support/reference_walks.h"
#include "support/temp_dir.h"
#include "support/tree_helpers.h"
#include "support/unprivileged.h"
#include "sys/directory_ops.h"
#include "sys/name_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

using test::DeleteMatchingFiles;
using test::FilesBelow;
using test::FindSubdirectories;
using test::FoldersBelow;

std::string Text(const fs::path& path) { return path.string(); }

// The prefixes overlap and differ in case on purpose: "Org.X.extra" fits both "org.x" and
// "ORG.X.E", and must still be handled once. "lib" has no dot and fits "libs" and "libfoo.so" as
// well as the folder "lib".
const std::vector<WideString> kPrefixes = {u"com.acme.tools", u"org.x", u"ORG.X.E", u"com.acme.oth", u"lib"};

// An update-site shaped tree with names that match, almost match or differ
// only in case, dot folders, dot files, names without a dot, and links to
// places inside and outside the tree. The same seed gives the same tree.
void BuildTree(const fs::path& root, const fs::path& outside, unsigned seed)
{
    static const std::vector<std::string> folderNames = {"plugins",
                                                         "features",
                                                         "com.acme.tools_1.0.0",
                                                         "COM.Acme.Tools_2",
                                                         "com.acme.other_1",
                                                         "org.x_3",
                                                         "lib",
                                                         "META-INF",
                                                         ".svn",
                                                         ".settings",
                                                         "dir.x",
                                                         "com.acme",
                                                         "Org.X.extra",
                                                         "libs",
                                                         "com.acme.tool"};
    static const std::vector<std::string> fileNames = {"com.acme.tools_1.0.0.jar",
                                                       "com.acme.tools.jar",
                                                       "COM.ACME.TOOLS.source.jar",
                                                       "com.acme.other.jar",
                                                       "LICENSE",
                                                       "plugin.xml",
                                                       ".project",
                                                       "org.x.properties",
                                                       "ORG.X",
                                                       "readme",
                                                       "com.acme",
                                                       "libfoo.so",
                                                       "org.y.jar",
                                                       "com.acme.tools\xe9.jar",
                                                       "caf\xe9"};
    // Picks use remainders of the engine's raw output. The C++ standard fixes that output for a
    // given seed, while the results of its distributions may differ between libraries.
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& names) { return names[random() % names.size()]; };

    std::vector<fs::path> folders;
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse. Depth 4 at the root gives up to five levels of folders, and the lowest level gets
    // files but no subfolders.
    const auto fill = [&](auto& self, const fs::path& folder, int depth) -> void {
        fs::create_directories(folder);
        folders.push_back(folder);
        const auto files = static_cast<unsigned>(random() % 5);
        for (unsigned i = 0; i < files; ++i) {
            const fs::path file = folder / pick(fileNames);
            // The same name can be picked twice in a folder; the second pick is dropped, so a
            // folder may end up with fewer files than were drawn.
            if (!fs::exists(fs::symlink_status(file)))
                test::WriteFile(file, file.filename().string());
        }
        if (depth == 0)
            return;
        const auto subfolders = static_cast<unsigned>(random() % 4);
        for (unsigned i = 0; i < subfolders; ++i) {
            const fs::path sub = folder / pick(folderNames);
            // The name may be taken by a folder already filled or by a file, as "com.acme" is in
            // both lists. Either way the pick is dropped.
            if (!fs::exists(fs::symlink_status(sub)))
                self(self, sub, depth - 1);
        }
    };
    fill(fill, root, 4);

    // Links, named like the rest so that some are selected.
    for (int i = 0; i < 6; ++i) {
        // Links are added after all folders exist, so filling the tree never passes through one.
        const fs::path at = folders[random() % folders.size()];
        // Odd turns take a folder name and even turns a file name, while the kind of link repeats
        // every three turns. Over six turns each kind is thus tried once with either sort of name:
        // turns 0 and 3 both link to the outside folder, first under a file name, then under a
        // folder name.
        const fs::path link = at / (i % 2 ? pick(folderNames) : pick(fileNames));
        if (fs::exists(fs::symlink_status(link)))
            continue;
        switch (i % 3) {
        case 0:
            fs::create_directory_symlink(outside, link);
            break;
        case 1:
            fs::create_symlink(outside / "com.acme.tools.jar", link);
            break;
        default:
            // The target can be the link's own folder or one above it, which makes a cycle: a walk
            // that followed links would go round in it.
            fs::create_directory_symlink(folders[random() % folders.size()], link);
            break;
        }
    }
}

void DeletePrefixByPrefix(const fs::path& root, const std::vector<WideString>& prefixes)
{
    // The folders are listed once, before the first deletion, and the same list serves all
    // prefixes.
    std::vector<std::string> folders;
    // A failed ASSERT leaves only this helper; the calling test goes on to its comparisons.
    ASSERT_TRUE(FindSubdirectories(Text(root), folders));
    for (const WideString& prefix : prefixes) {
        EXPECT_TRUE(DeleteMatchingFiles(Text(root), prefix + u"*.*"));
        for (const std::string& folder : folders)
            EXPECT_TRUE(DeleteMatchingFiles(folder, prefix + u"*.*"));
    }
}

class PrefixDeletionEquivalence : public ::testing::TestWithParam<unsigned> {};

TEST_P(PrefixDeletionEquivalence, OneWalkEqualsAWalkPerPrefix)
{
    test::TempDir dir;
    const fs::path outside = dir.path() / "outside";
    // The names outside fit the prefixes, so a deletion that went through a link would take them
    // and be noticed at the end.
    test::WriteFile(outside / "com.acme.tools.jar", "target");
    test::WriteFile(outside / "lib/org.x.jar", "target");
    const fs::path byPrefix = dir.path() / "by-prefix";
    const fs::path oneWalk = dir.path() / "one-walk";
    BuildTree(byPrefix, outside, GetParam());
    BuildTree(oneWalk, outside, GetParam());
    const std::set<std::string> before = FilesBelow(oneWalk);
    // The comparison below says something only if both trees start out equal.
    ASSERT_EQ(FilesBelow(byPrefix), before);

    DeletePrefixByPrefix(byPrefix, kPrefixes);
    const FileDeletion outcome = DeleteMatchingPrefixes(Text(oneWalk), kPrefixes);

    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.failed.empty());
    const std::set<std::string> after = FilesBelow(oneWalk);
    EXPECT_EQ(after, FilesBelow(byPrefix));
    EXPECT_EQ(FoldersBelow(oneWalk), FoldersBelow(byPrefix));
    // A file that fits several prefixes must be counted once, so the count has to equal the drop
    // in the number of files.
    EXPECT_EQ(outcome.deletedFiles, before.size() - after.size());
    // Rules out seeds that prove nothing: some files must have gone and some must be left.
    EXPECT_LT(after.size(), before.size());
    EXPECT_FALSE(after.empty());
    // Links may be deleted, but what they point to must keep both its files and its content.
    EXPECT_EQ(FilesBelow(outside), (std::set<std::string>{"com.acme.tools.jar", "lib/org.x.jar"}));
    EXPECT_EQ(test::ReadFile(outside / "com.acme.tools.jar"), "target");

    // The decision from entry names alone is the walk's decision.
    for (const std::string& file : before)
        EXPECT_EQ(IsSelectedForDeletion(file, kPrefixes), !after.contains(file)) << file;
}

INSTANTIATE_TEST_SUITE_P(GeneratedTrees, PrefixDeletionEquivalence, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

class PrefixDeletionTest : public ::testing::Test {
protected:
    void Make(const std::string& relative) { test::WriteFile(m_dir.path() / relative, "x"); }
    const fs::path& root() const { return m_dir.path(); }

private:
    test::TempDir m_dir;
};

TEST_F(PrefixDeletionTest, CollectsEveryFailureAndDeletesTheRest)
{
    if (!test::CanMakeForeignEntries())
        GTEST_SKIP() << "needs root to make entries that the work cannot delete";
    for (const char* path : {"kit/p_1.jar", "kit/fixed/p_2.jar", "kit/fixed/other", "kit/p_dir/fixed/a", "kit/p_dir/b",
                             "kit/ro/p_3.jar", "kit/q.jar"}) {
        Make(path);
    }
    // Removing an entry needs write permission on its folder, so p_3.jar can go only if the
    // deletion grants itself that permission for a while.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(root() / "kit/ro", readOnly);
    const std::string kit = Text(root() / "kit");

    const test::WorkResult expected = test::RunUnprivileged(
        {root()},
        [&] {
            // Three files go: p_1.jar, ro/p_3.jar and p_dir/b, the last because its folder fits
            // the prefix. The two selected files in the folders named "fixed" are reported, and
            // neither failure may stop the rest.
            const FileDeletion outcome = DeleteMatchingPrefixes(kit, {u"p_"});
            // Compared as a set, so the test does not depend on the order in which failures are
            // reported.
            const std::set<std::string> failed(outcome.failed.begin(), outcome.failed.end());
            return !outcome.ok && outcome.deletedFiles == 3 &&
                   failed == std::set<std::string>{kit + "/fixed/p_2.jar", kit + "/p_dir/fixed/a"};
        },
        {root() / "kit/fixed", root() / "kit/p_dir/fixed"});
    EXPECT_TRUE(expected.ok);
    EXPECT_EQ(FilesBelow(root() / "kit"),
              (std::set<std::string>{"fixed/p_2.jar", "fixed/other", "p_dir/fixed/a", "q.jar"}));
    // The mode must be back as it was, although a file was deleted from the folder in between.
    EXPECT_EQ(test::PermissionsOf(root() / "kit/ro"), readOnly);
}

TEST_F(PrefixDeletionTest, ClosedFoldersAreOpenedAndClosedAgain)
{
    for (const char* path : {"kit/p_1.jar", "kit/sub/p_2.jar", "kit/sub/q.jar", "kit/p_dir/deep/a"})
        Make(path);
    // The inner folders are closed before "kit": once that has no permissions, an ordinary user
    // can no longer reach the paths below it.
    for (const char* path : {"kit/p_dir/deep", "kit/sub", "kit"})
        fs::permissions(root() / path, fs::perms::none);
    const std::string kit = Text(root() / "kit");

    const test::WorkResult done = test::RunUnprivileged({root()}, [&] {
        // The prefix is in upper case and the names in lower case, so this also relies on case
        // being ignored. The three files are p_1.jar, sub/p_2.jar and p_dir/deep/a.
        const FileDeletion outcome = DeleteMatchingPrefixes(kit, {u"P_"});
        return outcome.ok && outcome.deletedFiles == 3;
    });
    EXPECT_TRUE(done.ok);
    // This goes from the outside in, the reverse of the closing order. Each folder is checked
    // first and then opened, so that the next path can be reached and the files listed afterwards.
    for (const char* path : {"kit", "kit/sub", "kit/p_dir/deep"}) {
        EXPECT_EQ(test::PermissionsOf(root() / path), fs::perms::none) << path;
        fs::permissions(root() / path, fs::perms::owner_all);
    }
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{"sub/q.jar"}));
}

TEST_F(PrefixDeletionTest, MissingRootIsAFailure)
{
    const FileDeletion outcome = DeleteMatchingPrefixes(Text(root() / "never-was"), {u"p_"});
    EXPECT_FALSE(outcome.ok);
    // The root itself is reported as the failed path; an empty list would not tell the caller what
    // went wrong.
    EXPECT_EQ(outcome.failed, std::vector<std::string>{Text(root() / "never-was")});
}

// Names are the file system's bytes; the prefixes take part in their UTF-8
// form. A name that is not UTF-8 is neither skipped nor changed on the way.
TEST_F(PrefixDeletionTest, NamesThatAreNotUtf8)
{
    // The literals are split after the escape because "c" is a hex digit and would otherwise be
    // read as part of it. The byte e9 alone is not UTF-8, while c3 a9 is the UTF-8 form of U+00E9.
    for (const char* path : {"kit/com.acme.tools\xe9.jar",
                             "kit/\xe9"
                             "cole.jar",
                             "kit/\xc3\xa9"
                             "cole.jar",
                             "kit/x\xff/com.acme.tools.jar", "kit/com.acme.tools_\xff/a\xfe", "kit/keep\xe9"})
        Make(path);

    const FileDeletion outcome = DeleteMatchingPrefixes(Text(root() / "kit"), {u"com.acme.tools", u"\u00e9cole"});

    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.deletedFiles, 4u);
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{"\xe9"
                                                                 "cole.jar",
                                                                 "keep\xe9"}));
    // Both folders are empty by now and stay, even the one whose own name fits a prefix.
    EXPECT_EQ(FoldersBelow(root() / "kit"), (std::set<std::string>{"x\xff", "com.acme.tools_\xff"}));
}

TEST_F(PrefixDeletionTest, NoPrefixesDeleteNothing)
{
    Make("kit/a.jar");
    const FileDeletion outcome = DeleteMatchingPrefixes(Text(root() / "kit"), {});
    // An empty list is a valid request that succeeds without work, unlike the missing root above.
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.deletedFiles, 0u);
    EXPECT_TRUE(fs::exists(root() / "kit/a.jar"));
}

TEST(PrefixMatcherTest, OverlappingAndNeighbouringPrefixes)
{
    // "com.acme" already covers "com.acme.tools", so a search among sorted prefixes must not be
    // misled by the longer neighbour. The names include near misses such as "com.acmf", names
    // shorter than a prefix such as "org.x", and ones that sort before or after all prefixes.
    const PrefixMatcher matcher({u"com.acme.tools", u"com.acme", u"org.x_", u"COM.Z", u"m"});
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"com.acme", true},    {"com.acme.tools_1.jar", true},
        {"com.acmf", false},   {"com.acm", false},
        {"com.b.jar", false},  {"com.z.jar", true},
        {"COM.ZZ", true},      {"org.x_1", true},
        {"org.x", false},      {"m", true},
        {"MANIFEST.MF", true}, {"lib", false},
        {"a", false},          {"zzz", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matcher.Matches(c.name), c.matches) << c.name;
}

TEST(PrefixMatcherTest, EmptyPrefixSelectsAllAndNoPrefixSelectsNothing)
{
    // Every name begins with the empty text, so one empty prefix selects everything, the opposite
    // of having no prefixes.
    EXPECT_TRUE(PrefixMatcher({u"", u"x"}).Matches("anything"));
    EXPECT_FALSE(PrefixMatcher({}).Matches("anything"));
    EXPECT_TRUE(PrefixMatcher({}).empty());
}

// The logarithmic search must answer exactly as testing every pattern does.
TEST(PrefixMatcherTest, AgreesWithTestingEveryPattern)
{
    // The two bytes c3 a9 form one piece, so each generated text is valid UTF-8 and survives the
    // conversion to wide text and back. Lengths below therefore count pieces, not bytes.
    const std::vector<std::string> pieces = {"a", "b", "A", "B", ".", "_", "\xc3\xa9", "z"};
    std::mt19937 random(7);
    const auto randomText = [&](std::size_t maxLength) {
        std::string text;
        const std::size_t length = random() % (maxLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<WideString> prefixes;
        const std::size_t count = 1 + random() % 12;
        for (std::size_t i = 0; i < count; ++i)
            prefixes.push_back(NarrowToWide(randomText(4)));
        const PrefixMatcher matcher(prefixes);
        for (int n = 0; n < 50; ++n) {
            const std::string name = randomText(6);
            // The two sides agree only if "*.*" also accepts a rest without a dot: the name "a"
            // has to fit the prefix "a".
            const bool expected = std::any_of(prefixes.begin(), prefixes.end(), [&](const WideString& p) {
                return NameMatchesPattern(name, WideToNarrow(p) + "*.*");
            });
            ASSERT_EQ(matcher.Matches(name), expected) << "name " << name << " round " << round;
        }
    }
}

TEST(IsSelectedForDeletionTest, ArchiveEntryNames)
{
    const std::vector<WideString> prefixes = {u"com.acme.tools", u"org.x"};
    // Any part of the path may fit, not just the last: "plugins/x/org.x_2/y/z" is selected through
    // its third part. The prefix must start that part, so a byte in front of "org.x" rules the
    // name out.
    const struct {
        std::string entry;
        bool selected;
    } cases[] = {
        {"plugins/com.acme.tools_1.0.0.jar", true},
        {"plugins/COM.ACME.TOOLS_1.0.0.jar", true},
        {"com.acme.tools.jar", true},
        {"plugins/com.acme.tools_1.0.0/lib/deep/x.so", true}, // below a selected folder
        {"plugins/com.acme.tools_1.0.0/", false},             // folders stay
        {"plugins/", false},
        {"plugins/com.acme.other.jar", false},
        {"plugins/com.acme.tools_1.0.0/.svn/entries", false}, // dot folder below a selected one
        {".svn/com.acme.tools.jar", false},                   // dot folder on the way
        {"plugins/.com.acme.tools/x", false},
        {"plugins/com.acme.tools_1.0.0/.hidden", true}, // dot files are ordinary
        {"plugins/x/org.x_2/y/z", true},
        {"features/LICENSE", false},
        {"", false},
        {"plugins/com.acme.tools\xe9.jar", true}, // the bytes of the name as stored
        {"plugins/org.x\xff/a", true},
        {"plugins/\xe9org.x.jar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSelectedForDeletion(c.entry, prefixes), c.selected) << c.entry;
}

} // namespace
} // namespace vorlane
