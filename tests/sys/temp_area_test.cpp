/*
 * Checks the life of a private temporary folder: choosing the root, making the folder, locking it
 * while a run uses it, and sweeping up what killed runs left behind. The sweep goes by the
 * folder's name, its owner, its mark file and its lock, and the tests let one of these speak
 * against removal while the others speak for it. A forked process stands in for a live run where
 * the lock has to end by a kill. A second folder outside the root shows that links are not
 * followed.
 */
#include "sys/temp_area.h"

#include "env_guard.h"
#include "support/temp_dir.h"
#include "support/tree_helpers.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

TEST(TempRootTest, TakesTmpdirOnlyWhenItIsAUsableFolder)
{
    test::TempDir dir;
    test::WriteFile(dir.path() / "file", "x");
    const std::string folder = dir.path().string();
    const std::string withSeparator = folder + "/";
    const std::string file = (dir.path() / "file").string();
    // The table keeps pointers into the strings above, so those must outlive it.
    const struct {
        const char* tmpdir;
        std::string expected;
    } cases[] = {
        {folder.c_str(), withSeparator},
        {withSeparator.c_str(), withSeparator},
        {nullptr, "/tmp/"},
        {"", "/tmp/"},
        {"relative", "/tmp/"},
        {file.c_str(), "/tmp/"},
        {"/nonexistent/folder", "/tmp/"},
    };
    for (const auto& c : cases) {
        // The guard lives for one pass of the loop, so each case sets the variable for itself.
        test::EnvGuard guard("TMPDIR", c.tmpdir);
        EXPECT_EQ(TempRoot(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

TEST(TempRootTest, SkipsAFolderWeCannotWriteTo)
{
    test::TempDir dir;
    fs::create_directory(dir.path() / "locked");
    // The folder can still be listed and entered; only writing is denied. Root ignores such modes,
    // which is why the check below runs without privileges.
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string locked = (dir.path() / "locked").string();
    test::EnvGuard guard("TMPDIR", locked.c_str());
    EXPECT_TRUE(test::RunUnprivileged({dir.path()}, [] { return TempRoot() == "/tmp/"; }).ok);
}

TEST(MakePrivateDirectoryTest, MakesUniqueFoldersOnlyWeCanEnter)
{
    test::TempDir dir;
    const std::string parent = dir.folder();
    const Result<std::string> first = MakePrivateDirectory(parent, "vorlane-");
    // The same parent without its trailing separator must give a folder in the same place.
    const Result<std::string> second = MakePrivateDirectory(parent.substr(0, parent.size() - 1), "vorlane-");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(*first, *second);
    for (const std::string& path : {*first, *second}) {
        EXPECT_TRUE(path.starts_with(dir.folder() + "vorlane-")) << path;
        EXPECT_TRUE(path.ends_with("/")) << path;
        EXPECT_TRUE(fs::is_directory(path)) << path;
        EXPECT_EQ(test::PermissionsOf(path), fs::perms::owner_all) << path;
    }
}

TEST(MakePrivateDirectoryTest, FailsWithAReason)
{
    test::TempDir dir;
    const std::string parent = dir.folder();
    // The three ways to fail are a parent that does not exist, an empty parent, and a prefix that
    // leads into a folder that does not exist.
    const struct {
        std::string parent;
        const char* prefix;
    } cases[] = {
        {parent + "missing/", "x-"},
        {"", "x-"},
        {parent, "sub/x-"},
    };
    for (const auto& c : cases) {
        const Result<std::string> made = MakePrivateDirectory(c.parent, c.prefix);
        EXPECT_FALSE(made.ok()) << c.parent << c.prefix;
        EXPECT_FALSE(made.message().empty());
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A process that holds the lock on a folder, as a live run does, until it is
// killed as a power cut or SIGKILL ends a run: without cleaning up.
class LockHolder {
public:
    explicit LockHolder(const fs::path& folder)
    {
        // The pipe lets the constructor wait until the child has tried to take the lock, so a test
        // needs no delay before its sweep.
        int ready[2];
        // Without a pipe no child is started: m_child stays -1, locked() gives false and Kill()
        // does nothing.
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            // The result is never destroyed, because the loop below does not end. The lock is
            // therefore held until the process is killed and the system closes its descriptor.
            const Result<UniqueFd> lock = LockPrivateDirectory(folder.string());
            const char report = lock ? 'L' : 'F';
            if (::write(ready[1], &report, 1) != 1)
                ::_exit(1);
            // pause returns after a handled signal, hence the loop.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char report = 0;
        // The parent has closed its own writing end by now, so a child that dies before it reports
        // makes read return 0 instead of blocking for good.
        m_locked = m_child > 0 && ::read(ready[0], &report, 1) == 1 && report == 'L';
        ::close(ready[0]);
    }
    ~LockHolder() { Kill(); }
    // A copy would kill and wait for the same process a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return m_locked; }
    void Kill()
    {
        // Covers a failed start and a second call, such as the destructor's after an explicit
        // Kill(). It also keeps -1 away from kill, where it would address every process we may
        // signal.
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        // Set only after waitpid has returned, when the child is gone and no longer holds the
        // lock.
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    bool m_locked = false;
};

// A temporary root with what killed runs left in it, and a folder outside it
// that links in the root point at.
class AbandonedAreaTest : public ::testing::Test {
protected:
    fs::path root() const { return m_root.path(); }
    fs::path outside() const { return m_outside.path(); }
    // Ends with a separator, unlike root().
    std::string Root() const { return m_root.folder(); }

    void Sweep() const { RemoveAbandonedPrivateDirectories(Root(), "vorlane-"); }

    // Fills a folder as a killed run leaves its area: scripts, an expanded
    // site with read-only parts, a dot folder and a link to the outside.
    fs::path FillAsLeftover(const fs::path& area) const
    {
        const fs::path work = area / "{6D726D3C_9BC0_471B_B223_DFF5C7472BB8}";
        // The empty mark file tells the sweep that a run made this folder. Without it a folder
        // that holds anything is left alone.
        test::WriteFile(area / ".vorlane-area", "");
        test::WriteFile(area / "pack.sh", "cd \"$1\" || exit 1\n");
        test::WriteFile(work / "plugins/a.jar", "a");
        test::WriteFile(work / ".cache/deep/b", "b");
        test::WriteFile(work / "locked/c", "c");
        test::WriteFile(work / "read-only", "r");
        fs::create_symlink(outside(), work / "outside.link");
        // Modes are tightened only after everything is written, since an ordinary user could not
        // create locked/c afterwards. The sweep has to get past them to empty the folder.
        fs::permissions(work / "read-only", fs::perms::owner_read);
        fs::permissions(work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(area, fs::perms::owner_all);
        return area;
    }
    fs::path MakeLeftover(const std::string& name) const
    {
        fs::create_directory(root() / name);
        return FillAsLeftover(root() / name);
    }

    void SetUp() override { test::WriteFile(outside() / "secret.txt", "never touched"); }
    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(test::FilesBelow(outside()), std::set<std::string>{"secret.txt"});
        EXPECT_EQ(test::ReadFile(outside() / "secret.txt"), "never touched");
    }

private:
    test::TempDir m_root;
    test::TempDir m_outside;
};

TEST_F(AbandonedAreaTest, RemovesLeftoversWithEverythingTheyHold)
{
    // One leftover gets its name from the real function and the other a fixed one, so the test
    // fails if the names that are made and the names that are swept drift apart.
    const Result<std::string> made = MakePrivateDirectory(Root(), "vorlane-");
    ASSERT_TRUE(made.ok());
    FillAsLeftover(*made);
    MakeLeftover("vorlane-Ab3dZ9");

    Sweep();

    EXPECT_TRUE(fs::is_empty(root()));
    ExpectOutsideUntouched();
}

TEST_F(AbandonedAreaTest, LeavesEntriesThatAreNoLeftoversAlone)
{
    // A leftover's name is the prefix and exactly six letters or digits. These miss that by length
    // (three, eight or none), by a dot, by another prefix or by case. All of them carry the mark,
    // so only the name protects them.
    const char* const folders[] = {"vorlane-abc",    "vorlane-toolong1",    "other-Ab3dZ9", "Vorlane-Ab3dZ9",
                                   "vorlane-Ab3d.9", "vorlane-test-Ab3dZ9", "vorlane-"};
    for (const char* name : folders)
        MakeLeftover(name);
    // The name fits here, but the entry is not a folder.
    test::WriteFile(root() / "vorlane-F1le00", "a file of that name");
    // A link of that name to a folder that looks like a leftover.
    FillAsLeftover(outside());
    fs::create_symlink(outside(), root() / "vorlane-L1nk00");
    const std::set<std::string> outsideBefore = test::FilesBelow(outside());
    // Taken before vorlane-Gone00 is made, so equal lists after the sweep prove both that it ran
    // and that it removed nothing else.
    const std::set<std::string> before = test::FilesBelow(root());
    MakeLeftover("vorlane-Gone00");

    Sweep();

    EXPECT_EQ(test::FilesBelow(root()), before);
    EXPECT_TRUE(fs::is_symlink(root() / "vorlane-L1nk00"));
    EXPECT_EQ(test::FilesBelow(outside()), outsideBefore);
    EXPECT_EQ(test::ReadFile(outside() / "secret.txt"), "never touched");
}

TEST_F(AbandonedAreaTest, LeavesAFolderOfThatShapeThatNoRunMadeAlone)
{
    // What another program keeps in a temporary folder named like ours.
    test::WriteFile(root() / "vorlane-Qt0000/kit/updateSite.zip", "someone's kit");
    // The mark must be a file; a folder of that name does not count.
    test::WriteFile(root() / "vorlane-Qt0001/.vorlane-area/inside", "a folder, not the mark");
    // FilesBelow does not list folders, so this one is missing from the snapshot and gets its own
    // check at the end.
    fs::create_directory(root() / "vorlane-Empty0");
    const std::set<std::string> before = test::FilesBelow(root());

    Sweep();

    EXPECT_EQ(test::FilesBelow(root()), before);
    EXPECT_EQ(test::ReadFile(root() / "vorlane-Qt0000/kit/updateSite.zip"), "someone's kit");
    // An empty one holds nothing to lose: a run killed before it marked its folder.
    EXPECT_FALSE(fs::exists(root() / "vorlane-Empty0"));
}

TEST_F(AbandonedAreaTest, LeavesAnotherUsersFolderAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    const fs::path area = MakeLeftover("vorlane-0ther0");
    // Only the folder itself changes hands and its contents stay ours, so the owner of the folder
    // must decide.
    ASSERT_EQ(::lchown(area.c_str(), 65534, 65534), 0);
    const std::set<std::string> before = test::FilesBelow(root());

    Sweep();

    EXPECT_EQ(test::FilesBelow(root()), before);
}

TEST_F(AbandonedAreaTest, LeavesAFolderInUseUntilItsProcessDies)
{
    const fs::path area = MakeLeftover("vorlane-L1ve00");
    const std::set<std::string> before = test::FilesBelow(root());
    LockHolder holder(area);
    ASSERT_TRUE(holder.locked());

    Sweep();
    EXPECT_EQ(test::FilesBelow(root()), before);

    // Nothing but the lock differs between the two sweeps.
    holder.Kill();
    Sweep();
    EXPECT_TRUE(fs::is_empty(root()));
    ExpectOutsideUntouched();
}

TEST_F(AbandonedAreaTest, ANewLockedAreaIsLeftAloneUntilReleased)
{
    Result<vorlane::LockedDirectory> made = MakeLockedPrivateDirectory(Root(), "vorlane-");
    ASSERT_TRUE(made.ok());
    const std::string path = made->path;
    // The lock has to be moved out, because made is given a new folder further down.
    UniqueFd lock = std::move(made->lock);
    EXPECT_TRUE(path.starts_with(root().string() + "/vorlane-") && path.ends_with("/")) << path;
    EXPECT_EQ(test::PermissionsOf(path), fs::perms::owner_all);
    EXPECT_TRUE(lock.valid());

    Sweep();
    EXPECT_TRUE(fs::is_directory(path));

    // Removing the area while it is locked, as a run's clean-up does.
    fs::remove_all(path);
    EXPECT_FALSE(fs::exists(path));
    made = MakeLockedPrivateDirectory(Root(), "vorlane-");
    ASSERT_TRUE(made.ok());
    // Both locks are released: this one belongs to the folder already removed, the next to the new
    // folder, which only then may be swept.
    lock = UniqueFd();
    made->lock = UniqueFd();
    Sweep();
    EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(AbandonedAreaTest, ALockIsHeldOnceAtATime)
{
    const fs::path area = root() / "vorlane-Once00";
    fs::create_directory(area);
    Result<UniqueFd> first = LockPrivateDirectory(area.string() + "/");
    ASSERT_TRUE(first.ok());
    // The second try comes from the same process and is refused all the same. A POSIX record lock
    // would not do that, as it belongs to the process.
    const Result<UniqueFd> refused = LockPrivateDirectory(area.string());
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("it is in use"), std::string::npos) << refused.message();
    *first = UniqueFd();
    // The temporary result lets go of its lock at the end of this statement.
    EXPECT_TRUE(LockPrivateDirectory(area.string()).ok());
}

TEST_F(AbandonedAreaTest, LocksOnlyARealFolderOfOurs)
{
    fs::create_directory(root() / "theirs");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::lchown((root() / "theirs").c_str(), 65534, 65534), 0);
    }
    test::WriteFile(root() / "file", "x");
    fs::create_symlink(outside(), root() / "link");
    // Only root can give a folder away, so the "theirs" row is skipped for other users. The row
    // with a separator after the link matters because the system follows a link written that way
    // and would reach the outside folder.
    const struct {
        std::string path;
        bool applies;
    } cases[] = {
        {(root() / "missing").string(), true},  {(root() / "file").string(), true},
        {(root() / "link").string(), true},     {(root() / "link").string() + "/", true},
        {(root() / "theirs").string(), asRoot},
    };
    for (const auto& c : cases) {
        if (!c.applies)
            continue;
        const Result<UniqueFd> lock = LockPrivateDirectory(c.path);
        EXPECT_FALSE(lock.ok()) << c.path;
        // Trailing separators are cut before the search: in "/t/link/" the last other character is
        // at 6, so the first 7 characters, "/t/link", must be in the message.
        EXPECT_NE(lock.message().find(c.path.substr(0, c.path.find_last_not_of('/') + 1)), std::string::npos)
            << lock.message();
    }
    ExpectOutsideUntouched();
}

} // namespace
} // namespace vorlane
