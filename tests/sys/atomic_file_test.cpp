/*
 * Takes an AtomicFile through create, write and commit in a temporary folder, then judges the
 * result from the file system: the content under the target name, the mode bits and the number of
 * entries. The entry count is what exposes a leftover temporary name, so the tests put a known
 * number of files in the folder first. Refusals are told apart by outcome and errno, and a failed
 * create by its message.
 */
#include "sys/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

using test::ReadFile;
using test::WriteFile;

std::size_t EntriesIn(const fs::path& folder)
{
    // Counts direct children only; the iterator leaves out "." and "..", so an empty folder gives
    // 0.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct CommitCase {
    const char* name;
    bool targetThere;
    CommitMode mode;
    StepOutcome outcome;
    const char* targetAfter; // nullptr: absent
};

TEST(AtomicFile, CommitsOverOrBesideAndLeavesNoOtherName)
{
    const CommitCase cases[] = {
        {"replace an existing file", true, CommitMode::Replace, StepOutcome::Done, "new"},
        {"replace where nothing is", false, CommitMode::Replace, StepOutcome::Done, "new"},
        {"take a free name", false, CommitMode::NoReplace, StepOutcome::Done, "new"},
        {"refuse a taken name", true, CommitMode::NoReplace, StepOutcome::NotDone, "old"},
    };
    for (const CommitCase& c : cases) {
        test::TempDir dir;
        if (c.targetThere)
            WriteFile(dir.path() / "target", "old");
        Result<AtomicFile> file = AtomicFile::Create(dir.folder(), 0640);
        ASSERT_TRUE(file.ok()) << c.name << ": " << file.message();
        ASSERT_TRUE(file->Write("new").ok()) << c.name;
        const StepResult committed = file->Commit(dir.folder() + "target", c.mode);
        EXPECT_EQ(committed.Outcome(), c.outcome) << c.name << ": " << committed.message();
        if (c.outcome == StepOutcome::NotDone) {
            EXPECT_EQ(committed.errorCode(), EEXIST) << c.name;
        }
        EXPECT_EQ(ReadFile(dir.path() / "target"), c.targetAfter) << c.name;
        file = Status::Failure("gone"); // the file object goes: an uncommitted file with it
        // The one entry is the target, "new" or "old". After the refused commit this holds only if
        // destroying the file object also removed what it had put in the folder.
        EXPECT_EQ(EntriesIn(dir.path()), 1u) << c.name;
        if (c.outcome == StepOutcome::Done) {
            struct stat info {};
            ASSERT_EQ(::stat((dir.path() / "target").c_str(), &info), 0);
            // The mask drops the file type bits. The mode given to Create must arrive unchanged,
            // also when the commit replaces a file that had its own mode.
            EXPECT_EQ(info.st_mode & 07777, 0640u) << c.name;
        }
    }
}

TEST(AtomicFile, AfterATakenNameItCanBeCommittedElsewhere)
{
    test::TempDir dir;
    WriteFile(dir.path() / "taken", "someone's");
    Result<AtomicFile> file = AtomicFile::Create(dir.folder(), 0600);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->Write("mine").ok());
    // A refused commit must not use up the file object: the next line commits the same object,
    // with the content already written, under another name.
    EXPECT_FALSE(file->Commit(dir.folder() + "taken", CommitMode::NoReplace).Happened());
    EXPECT_TRUE(file->Commit(dir.folder() + "free", CommitMode::NoReplace).ok());
    EXPECT_EQ(ReadFile(dir.path() / "taken"), "someone's");
    EXPECT_EQ(ReadFile(dir.path() / "free"), "mine");
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(AtomicFile, AFolderThatIsNotThereIsNamedInTheFailure)
{
    test::TempDir dir;
    const Result<AtomicFile> file = AtomicFile::Create(dir.folder() + "missing/", 0600);
    ASSERT_FALSE(file.ok());
    EXPECT_NE(file.message().find(dir.folder() + "missing/"), std::string::npos) << file.message();
    EXPECT_NE(file.message().find("No such file"), std::string::npos) << file.message();
}

} // namespace
} // namespace vorlane
