/*
 * Builds small trees in a temporary folder, runs the directory operations on them and compares
 * what is left with literal sets of relative paths. Three concerns recur: symbolic links are
 * handled as links and never followed, folders whose names start with a dot get special treatment,
 * and missing permissions must not stop a deletion that the owner could carry out. Root ignores
 * permission bits, so the tests that depend on them do the work through RunUnprivileged and look
 * at the tree afterwards.
 */
#include "sys/directory_ops.h"

#include "support/reference_walks.h"
#include "support/temp_dir.h"
#include "support/tree_helpers.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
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
using test::WriteFile;

std::string Text(const fs::path& path) { return path.string(); }

class DirectoryOpsTest : public ::testing::Test {
protected:
    // Callers pass nested paths without making the folders first and rely on WriteFile to create
    // the missing parents.
    fs::path Make(const std::string& relative, const std::string& bytes = "x")
    {
        WriteFile(root() / relative, bytes);
        return root() / relative;
    }
    const fs::path& root() const { return m_dir.path(); }
    std::string Root() const { return Text(root()); }

private:
    test::TempDir m_dir;
};

// ---- CreateDirectoryPath ---------------------------------------------------

TEST_F(DirectoryOpsTest, CreateDirectoryPathMakesFoldersUpToTheLastSeparator)
{
    // Whatever follows the last separator counts as a file name and is not created: "a/readme.txt"
    // makes only "a", while "work/{X}/" makes both levels. A doubled separator counts as one.
    const struct {
        std::string path;
        std::set<std::string> folders;
    } cases[] = {
        {"work/{X}/", {"work", "work/{X}"}},
        {"a/readme.txt", {"a"}},
        {"deep/er/still/file", {"deep", "deep/er", "deep/er/still"}},
        {"double//sep/", {"double", "double/sep"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, because the comparison is with the complete set of folders
        // found.
        test::TempDir dir;
        EXPECT_TRUE(CreateDirectoryPath(Text(dir.path()) + "/" + c.path)) << c.path;
        EXPECT_EQ(FoldersBelow(dir.path()), c.folders) << c.path;
        EXPECT_TRUE(FilesBelow(dir.path()).empty()) << c.path;
    }
}

TEST_F(DirectoryOpsTest, CreateDirectoryPathOfExistingFolderChangesNothing)
{
    Make("have/file");
    EXPECT_TRUE(CreateDirectoryPath(Root() + "/have/"));
    EXPECT_EQ(FilesBelow(root()), (std::set<std::string>{"have/file"}));
}

TEST_F(DirectoryOpsTest, CreateDirectoryPathWithoutSeparatorCreatesNothing)
{
    const fs::path saved = fs::current_path();
    // A relative path is resolved against the current directory, so working inside root() makes a
    // wrongly created entry visible there.
    fs::current_path(root());
    EXPECT_TRUE(CreateDirectoryPath("plain-name"));
    fs::current_path(saved);
    EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(DirectoryOpsTest, CreateDirectoryPathTellsWhenTheFolderCannotBeMade)
{
    Make("file.txt");
    // A regular file in the middle of the path can never become a folder, whoever asks.
    EXPECT_FALSE(CreateDirectoryPath(Root() + "/file.txt/sub/name"));
    EXPECT_FALSE(fs::exists(root() / "file.txt/sub"));

    fs::create_directory(root() / "locked");
    fs::permissions(root() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string inLocked = Root() + "/locked/new/name";
    // The lambda returns true when the creation fails, so a true result here means that the
    // refusal was reported.
    EXPECT_TRUE(test::RunUnprivileged({root()}, [&] { return !CreateDirectoryPath(inLocked); }).ok);
    EXPECT_FALSE(fs::exists(root() / "locked/new"));
}

// ---- RemoveDirectoryTree ---------------------------------------------------

TEST_F(DirectoryOpsTest, RemoveDirectoryTreeRemovesReadOnlyFilesAndFolders)
{
    for (const char* path : {"tree/a.txt", "tree/.hidden", "tree/LICENSE", "tree/sub/ro.txt", "tree/sub/deeper/x",
                             "tree/locked/inner/y", "tree/closed/z"}) {
        Make(path);
    }
    // The bits are taken away only after all files exist. Deleting an entry needs write permission
    // on its folder, not on the entry, so the read-only folders are the real obstacle and the
    // read-only file is not.
    fs::permissions(root() / "tree/sub/ro.txt", fs::perms::owner_read);
    fs::permissions(root() / "tree/sub/deeper", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root() / "tree/locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root() / "tree/locked/inner", fs::perms::owner_read | fs::perms::owner_exec);
    // With no permissions at all the folder can be neither listed nor entered, so its bits have to
    // be changed before its content can be found.
    fs::permissions(root() / "tree/closed", fs::perms::none);
    fs::permissions(root() / "tree", fs::perms::owner_read | fs::perms::owner_exec);

    for (const std::string suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        const std::string tree = Root() + "/tree" + suffix;
        EXPECT_TRUE(test::RunUnprivileged({root()}, [&] { return RemoveDirectoryTree(tree); }).ok);
        // symlink_status does not follow links, so even a dangling link left under this name would
        // count as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "tree")));
    }
}

TEST_F(DirectoryOpsTest, RemoveDirectoryTreeOfMissingFolderIsDone)
{
    EXPECT_TRUE(RemoveDirectoryTree(Root() + "/never-was"));
}

TEST_F(DirectoryOpsTest, RemoveDirectoryTreeLeavesNonFoldersAlone)
{
    const fs::path file = Make("file.txt");
    Make("target/keep");
    fs::create_directory_symlink(root() / "target", root() / "link");
    EXPECT_FALSE(RemoveDirectoryTree(Text(file)));
    EXPECT_FALSE(RemoveDirectoryTree(Root() + "/link"));
    // A trailing separator makes the system resolve the link to its target, so this form needs its
    // own check to keep target/keep alive.
    EXPECT_FALSE(RemoveDirectoryTree(Root() + "/link/"));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::is_symlink(root() / "link"));
    EXPECT_TRUE(fs::exists(root() / "target/keep"));
}

TEST_F(DirectoryOpsTest, RemoveDirectoryTreeKeepsDotFoldersUnlessIncluded)
{
    for (const char* path : {"tree/a/b/.svn/entries", "tree/a/b/file", "tree/a/other", "tree/c/d", "tree/.file"})
        Make(path);

    // The .svn folder stays, and with it the folders above it, tree/a/b, tree/a and tree, so the
    // result is false. Everything else goes, including tree/.file, because the exception covers
    // dot folders and not dot files.
    EXPECT_FALSE(RemoveDirectoryTree(Root() + "/tree", DotFolders::Skip));
    EXPECT_EQ(FilesBelow(root()), (std::set<std::string>{"tree/a/b/.svn/entries"}));
    EXPECT_EQ(FoldersBelow(root()), (std::set<std::string>{"tree", "tree/a", "tree/a/b", "tree/a/b/.svn"}));

    // The second call works on what the first one left and must now take the dot folder too.
    EXPECT_TRUE(RemoveDirectoryTree(Root() + "/tree", DotFolders::Include));
    EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(DirectoryOpsTest, RemoveDirectoryTreeRemovesLinksNotTheirTargets)
{
    const fs::path outsideFile = Make("outside/file.txt", "keep me");
    Make("outside/folder/inner.txt", "keep me too");
    Make("tree/plain");
    fs::create_symlink(outsideFile, root() / "tree/to-file");
    fs::create_directory_symlink(root() / "outside/folder", root() / "tree/to-folder");
    // A link with a dot name is no dot folder, although it leads to a folder, and must not keep
    // the tree from being removed.
    fs::create_directory_symlink(root() / "outside/folder", root() / "tree/.dot-link");
    // A check that follows links would take this one for absent, and the entry left behind would
    // then keep the folder from being removed.
    fs::create_symlink(root() / "nowhere", root() / "tree/dangling");

    EXPECT_TRUE(RemoveDirectoryTree(Root() + "/tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "tree")));
    EXPECT_EQ(test::ReadFile(outsideFile), "keep me");
    EXPECT_EQ(test::ReadFile(root() / "outside/folder/inner.txt"), "keep me too");
}

// ---- DeleteMatchingFiles ---------------------------------------------------

TEST_F(DirectoryOpsTest, DeleteMatchingFilesByPrefix)
{
    for (const char* path :
         {"com.acme.tools_1.0.0.jar", "COM.ACME.TOOLS_2.jar", "com.acme.other.jar", "LICENSE",
          "com.acme.tools_1.0.0/plugin.xml", "com.acme.tools_1.0.0/lib/deep/a.so", "com.acme.tools_1.0.0/.svn/entries",
          "com.acme.tools_1.0.0/.dotfile", "sub/com.acme.tools_3.jar", ".com.acme.tools/x"}) {
        Make("kit/" + std::string(path));
    }
    // The part before "*.*" is a prefix compared without regard to case, and only with entries
    // directly in the folder, so sub/com.acme.tools_3.jar stays. In a selected folder the files go
    // whatever their names: lib/deep/a.so and .dotfile are deleted, while the content of .svn is
    // kept.
    EXPECT_TRUE(DeleteMatchingFiles(Root() + "/kit", u"com.acme.tools*.*"));
    EXPECT_EQ(FilesBelow(root() / "kit"),
              (std::set<std::string>{"com.acme.other.jar", "LICENSE", "com.acme.tools_1.0.0/.svn/entries",
                                     "sub/com.acme.tools_3.jar", ".com.acme.tools/x"}));
    // The selected folders stay, emptied.
    EXPECT_TRUE(fs::is_directory(root() / "kit/com.acme.tools_1.0.0/lib/deep"));
}

TEST_F(DirectoryOpsTest, DeleteMatchingFilesAllPattern)
{
    for (const char* path : {"a.txt", "LICENSE", ".project", "dir.x/in", ".git/config"})
        Make("kit/" + std::string(path));
    // Here the prefix is empty, so names without a dot, such as LICENSE, match too. The file
    // .project is deleted, but .git is a folder and keeps its content.
    EXPECT_TRUE(DeleteMatchingFiles(Root() + "/kit/", u"*.*"));
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{".git/config"}));
}

TEST_F(DirectoryOpsTest, DeleteMatchingFilesRemovesLinksAsLinks)
{
    const fs::path outside = Make("outside/com.acme.x.jar", "target");
    Make("outside/dir/inner", "inner");
    Make("kit/keep");
    fs::create_symlink(outside, root() / "kit/com.acme.file-link");
    fs::create_directory_symlink(root() / "outside/dir", root() / "kit/com.acme.dir-link");
    // This link matches and leads to a folder. Going through it would delete com.acme.x.jar and
    // dir/inner outside the kit, which the check on the outside folder would show.
    fs::create_directory_symlink(root() / "outside", root() / "kit/com.acme.tools_1.0.0");

    EXPECT_TRUE(DeleteMatchingFiles(Root() + "/kit", u"com.acme*.*"));
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{"keep"}));
    EXPECT_EQ(FilesBelow(root() / "outside"), (std::set<std::string>{"com.acme.x.jar", "dir/inner"}));
    EXPECT_EQ(test::ReadFile(outside), "target");
}

TEST_F(DirectoryOpsTest, DeleteMatchingFilesInReadOnlyFoldersRestoresTheirPermissions)
{
    Make("kit/p_1.jar");
    Make("kit/p_2/lib/a.so");
    Make("kit/p_2/closed/b.so");
    Make("kit/other");
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(root() / "kit/p_2/lib", readOnly);
    fs::permissions(root() / "kit/p_2/closed", fs::perms::none);
    // Restricted last, once everything inside is in place. Deleting p_1.jar needs write permission
    // on this very folder, so it has to be opened for a while as well.
    fs::permissions(root() / "kit", readOnly);

    EXPECT_TRUE(test::RunUnprivileged({root()}, [&] { return DeleteMatchingFiles(Root() + "/kit", u"p_*.*"); }).ok);

    EXPECT_EQ(test::PermissionsOf(root() / "kit"), readOnly);
    EXPECT_EQ(test::PermissionsOf(root() / "kit/p_2/lib"), readOnly);
    EXPECT_EQ(test::PermissionsOf(root() / "kit/p_2/closed"), fs::perms::none);
    // Opened only after its bits were checked, so that the listing can look inside and show that
    // b.so is gone.
    fs::permissions(root() / "kit/p_2/closed", fs::perms::owner_all);
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{"other"}));
}

TEST_F(DirectoryOpsTest, DeleteMatchingFilesCountsOnlyFailuresDirectlyInTheFolder)
{
    if (!test::CanMakeForeignEntries())
        GTEST_SKIP() << "needs root to make entries that the work cannot delete";
    Make("kit/p_1.jar");
    Make("kit/p_2/fixed/a.so");
    Make("kit/p_3.jar");
    Make("kit/other");
    const std::string kit = Root() + "/kit";

    // Below a selected folder: the failure does not count.
    const auto deleteSelected = [&] { return DeleteMatchingFiles(kit, u"p_*.*"); };
    // The third argument names entries the work cannot change. a.so survives because its folder is
    // one of them, yet the result is true, since p_1.jar and p_3.jar directly in the kit were
    // deleted.
    EXPECT_TRUE(test::RunUnprivileged({root()}, deleteSelected, {root() / "kit/p_2/fixed"}).ok);
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{"p_2/fixed/a.so", "other"}));

    // Directly in the folder: it does, and the rest is still deleted.
    Make("kit/p_4.jar");
    Make("kit/p_5/inner.jar");
    // Now the kit folder itself cannot be changed, so p_4.jar stays and counts as a failure. p_5
    // is still writable, so inner.jar is deleted, which shows that the work goes on after a
    // failure.
    EXPECT_FALSE(test::RunUnprivileged({root()}, deleteSelected, {root() / "kit", root() / "kit/p_2/fixed"}).ok);
    EXPECT_EQ(FilesBelow(root() / "kit"), (std::set<std::string>{"p_2/fixed/a.so", "p_4.jar", "other"}));
}

TEST_F(DirectoryOpsTest, DeleteMatchingFilesInMissingFolderIsDone)
{
    EXPECT_TRUE(DeleteMatchingFiles(Root() + "/never-was", u"*.*"));
}

// ---- FindSubdirectories ----------------------------------------------------

// The expected listing, from the system's own order of entries.
void PreOrder(const fs::path& folder, std::vector<std::string>& list)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // symlink_status reports a link to a folder as a link, so link-to-a is left out. Skipping
        // a dot folder leaves out everything below it too: neither .hidden/y nor h/.svn/deep is
        // expected.
        if (!fs::is_directory(entry.symlink_status()) || entry.path().filename().string().front() == '.')
            continue;
        // Adding the folder before going into it gives the order: a, a/b and a/b/c follow one
        // another with no sibling in between.
        list.push_back(Text(entry.path()));
        PreOrder(entry.path(), list);
    }
}

TEST_F(DirectoryOpsTest, FindSubdirectoriesListsInPreOrder)
{
    for (const char* path :
         {"a/b/file", "a/b/c/file", "c/file", "d/e/f/g/file", "h/.svn/deep/x", ".hidden/y/z", "file", "a/.b"}) {
        Make(path);
    }
    fs::create_directory(root() / "empty");
    fs::create_directory_symlink(root() / "a", root() / "link-to-a");

    // The entry already in the list shows that results are appended and the list is not cleared.
    std::vector<std::string> list = {"kept"};
    EXPECT_TRUE(FindSubdirectories(Root(), list));

    std::vector<std::string> expected = {"kept"};
    // Both walks read the same unchanged folders, so siblings should come in the same order
    // without any sorting.
    PreOrder(root(), expected);
    EXPECT_EQ(list, expected);
    // The comparison with PreOrder would not notice a folder that both walks miss, so the content
    // is also checked against a literal set, regardless of order.
    const std::set<std::string> listed(list.begin(), list.end());
    const std::set<std::string> wanted = {
        "kept",          Root() + "/a",     Root() + "/a/b",     Root() + "/a/b/c", Root() + "/c",    Root() + "/d",
        Root() + "/d/e", Root() + "/d/e/f", Root() + "/d/e/f/g", Root() + "/h",     Root() + "/empty"};
    EXPECT_EQ(listed, wanted);
}

TEST_F(DirectoryOpsTest, FindSubdirectoriesOfMissingFolderAddsNothing)
{
    std::vector<std::string> list;
    EXPECT_TRUE(FindSubdirectories(Root() + "/never-was", list));
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace vorlane
