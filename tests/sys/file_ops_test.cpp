/*
 * Checks the path helpers with plain strings and the file operations on real files, links, folders
 * and a pipe. The copy tests join CopyToNewFile and Commit in one helper, which fills a new file
 * in the target's folder and then renames it over the target. They look at the content, the
 * permission bits and the number of entries, where one too many means that a temporary was left
 * behind.
 */
#include "sys/file_ops.h"

#include "support/temp_dir.h"
#include "sys/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

using test::ReadFile;
using test::WriteFile;

struct FolderCase {
    const char* path;
    const char* folder;
};

TEST(FolderOf, KeepsEverythingUpToTheLastSeparator)
{
    // The separator itself is kept, so the folder followed by the file name gives the path again:
    // "/kit/deploy/" and "install.xml". A path that ends in a separator is its own folder.
    for (const FolderCase& c : {FolderCase{"/kit/deploy/install.xml", "/kit/deploy/"}, FolderCase{"/kit/", "/kit/"},
                                FolderCase{"/install.xml", "/"}, FolderCase{"install.xml", ""}, FolderCase{"", ""}})
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(AbsolutePath, PutsTheCurrentDirectoryBeforeARelativePath)
{
    EXPECT_EQ(AbsolutePath("/kit/a"), "/kit/a");
    const NarrowString here = fs::current_path().string() + "/";
    EXPECT_EQ(AbsolutePath("kit/a"), here + "kit/a");
}

TEST(SomethingAt, CountsADanglingLink)
{
    test::TempDir dir;
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "link");
    // The link's target does not exist, so a check that follows links would find nothing, although
    // the name is taken.
    EXPECT_TRUE(SomethingAt(dir.folder() + "link"));
    EXPECT_FALSE(SomethingAt(dir.folder() + "nowhere"));
}

TEST(WriteAll, WritesEveryByteOrReportsTheRefusal)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    // Small enough for the pipe's buffer: nothing reads until the write has returned, so a larger
    // amount could block for ever.
    const std::string bytes(1000, 'x');
    EXPECT_TRUE(WriteAll(writeEnd.get(), bytes));
    writeEnd.Reset();
    // Twice the size that was written, so surplus bytes would show up in the count.
    std::string read(2000, '\0');
    EXPECT_EQ(::read(readEnd.get(), read.data(), read.size()), 1000);

    const UniqueFd readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly.valid());
    EXPECT_FALSE(WriteAll(readOnly.get(), bytes));
    // The caller learns the reason from errno, so WriteAll must not disturb it after the failed
    // write.
    EXPECT_EQ(errno, EBADF);
}

// A copy made by CopyToNewFile and committed over the target, as backups are.
Status CopyFileDurably(const NarrowString& from, const NarrowString& to)
{
    // The new file is made in the target's own folder because a rename cannot cross file systems.
    Result<AtomicFile> copy = CopyToNewFile(from, FolderOf(to));
    if (!copy)
        return copy.status();
    return copy->Commit(to, CommitMode::Replace).status();
}

class CopyFileDurablyTest : public ::testing::Test {
protected:
    // One entry more than the test made is a temporary left behind.
    std::size_t EntriesIn(const fs::path& folder) const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    test::TempDir m_dir;
};

TEST_F(CopyFileDurablyTest, CopiesContentAndPermissionBits)
{
    WriteFile(m_dir.path() / "from", "content");
    // Mode 0440 is unlikely to be the default of a newly created file, so finding it on the copy
    // shows that the bits were carried over.
    fs::permissions(m_dir.path() / "from", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(CopyFileDurably(m_dir.folder() + "from", m_dir.folder() + "to").ok());
    EXPECT_EQ(ReadFile(m_dir.path() / "to"), "content");
    EXPECT_EQ(fs::status(m_dir.path() / "to").permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(EntriesIn(m_dir.path()), 2u);
}

TEST_F(CopyFileDurablyTest, ReplacesALinkAtTheTargetInsteadOfFollowingIt)
{
    WriteFile(m_dir.path() / "from", "new");
    WriteFile(m_dir.path() / "elsewhere", "keep");
    // Writing through the link would change "elsewhere". A rename replaces the link itself, so
    // "to" becomes a regular file and "elsewhere" keeps its content.
    fs::create_symlink(m_dir.path() / "elsewhere", m_dir.path() / "to");
    ASSERT_TRUE(CopyFileDurably(m_dir.folder() + "from", m_dir.folder() + "to").ok());
    EXPECT_FALSE(fs::is_symlink(m_dir.path() / "to"));
    EXPECT_EQ(ReadFile(m_dir.path() / "to"), "new");
    EXPECT_EQ(ReadFile(m_dir.path() / "elsewhere"), "keep");
}

TEST_F(CopyFileDurablyTest, RefusesWhatIsNotARegularFileAndLeavesNothing)
{
    fs::create_directory(m_dir.path() / "folder");
    // A folder can be opened for reading like a file, so a successful open does not prove that
    // there is something to copy; the type has to be checked as well.
    const Status copied = CopyFileDurably(m_dir.folder() + "folder", m_dir.folder() + "to");
    EXPECT_FALSE(copied.ok());
    EXPECT_NE(copied.message().find("not a regular file"), std::string::npos) << copied.message();
    EXPECT_FALSE(CopyFileDurably(m_dir.folder() + "missing", m_dir.folder() + "to").ok());
    // Only "folder" is left: neither refusal created the target or a temporary.
    EXPECT_EQ(EntriesIn(m_dir.path()), 1u);
}

TEST_F(CopyFileDurablyTest, AFailedRenameLeavesNoTemporaryBeside)
{
    // A folder in the target's place cannot be renamed over by a file.
    WriteFile(m_dir.path() / "from", "content");
    // Putting a file inside turns "to" into a folder that is not empty.
    WriteFile(m_dir.path() / "to" / "inside", "x");
    const Status copied = CopyFileDurably(m_dir.folder() + "from", m_dir.folder() + "to");
    EXPECT_FALSE(copied.ok());
    // The copy itself succeeds and only the rename fails, so a finished temporary has to be
    // removed here. The two entries are "from" and "to".
    EXPECT_EQ(EntriesIn(m_dir.path()), 2u);
    EXPECT_EQ(ReadFile(m_dir.path() / "to" / "inside"), "x");
}

TEST(SyncFolder, ReportsAFolderThatIsNotThere)
{
    test::TempDir dir;
    EXPECT_TRUE(SyncFolder(dir.folder()).ok());
    EXPECT_TRUE(SyncFolder("").ok());
    EXPECT_FALSE(SyncFolder(dir.folder() + "missing/").ok());
}

} // namespace
} // namespace vorlane
