/*
 * Tries three ways of renaming on real files in a temporary folder: a move that refuses a taken
 * name, a swap of two entries, and a move that replaces its target. The tests write short,
 * differing texts, make the call and read the texts back, so an entry that ended up in the wrong
 * place shows even when the returned result looks right.
 */
#include "sys/rename_ops.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

TEST(RenameOpsTest, MoveWithoutReplacingRefusesATakenName)
{
    TempDir temp;
    WriteFile(temp.path() / "a", "first");
    WriteFile(temp.path() / "b", "second");
    // Both names are taken, so both texts must survive. A plain POSIX rename would replace b and
    // take a away.
    EXPECT_FALSE(RenameNoReplace((temp.path() / "a").string(), (temp.path() / "b").string()));
    EXPECT_EQ(ReadFile(temp.path() / "a"), "first");
    EXPECT_EQ(ReadFile(temp.path() / "b"), "second");

    ASSERT_TRUE(RenameNoReplace((temp.path() / "a").string(), (temp.path() / "sub-free").string()));
    EXPECT_FALSE(fs::exists(temp.path() / "a"));
    EXPECT_EQ(ReadFile(temp.path() / "sub-free"), "first");
}

TEST(RenameOpsTest, ExchangeSwapsTwoEntriesOfDifferentFolders)
{
    TempDir temp;
    WriteFile(temp.path() / "a", "first");
    WriteFile(temp.path() / "deploy" / "b", "second");
    ASSERT_TRUE(ExchangeEntries((temp.path() / "a").string(), (temp.path() / "deploy" / "b").string()));
    // Both paths exist before and after the swap, so only the texts can show that it took place.
    EXPECT_EQ(ReadFile(temp.path() / "a"), "second");
    EXPECT_EQ(ReadFile(temp.path() / "deploy" / "b"), "first");
}

TEST(RenameOpsTest, ExchangeWithNothingOnOneSideFailsAndChangesNothing)
{
    TempDir temp;
    WriteFile(temp.path() / "a", "first");
    const StepResult swapped = ExchangeEntries((temp.path() / "a").string(), (temp.path() / "missing").string());
    EXPECT_FALSE(swapped.Happened());
    EXPECT_NE(swapped.message().find("missing"), std::string::npos) << swapped.message();
    EXPECT_EQ(ReadFile(temp.path() / "a"), "first");
    EXPECT_FALSE(fs::exists(temp.path() / "missing"));
}

TEST(RenameOpsTest, ReplacingMovesBetweenFoldersAndAMissingSourceIsNotDone)
{
    TempDir temp;
    WriteFile(temp.path() / "a" / "file", "x");
    WriteFile(temp.path() / "b" / "file", "old");
    ASSERT_TRUE(RenameReplacing((temp.path() / "a" / "file").string(), (temp.path() / "b" / "file").string()));
    EXPECT_EQ(ReadFile(temp.path() / "b" / "file"), "x");
    // The first move took a/file away, so the same source now gives ENOENT and the result counts
    // as not done.
    const StepResult again =
        RenameReplacing((temp.path() / "a" / "file").string(), (temp.path() / "b" / "other").string());
    EXPECT_EQ(again.Outcome(), StepOutcome::NotDone);
    EXPECT_EQ(again.errorCode(), ENOENT);
    EXPECT_NE(again.message().find("cannot rename"), std::string::npos) << again.message();
}

} // namespace
} // namespace vorlane::test
