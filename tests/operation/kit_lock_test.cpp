/*
 * Checks that a kit folder can be locked by one holder at a time, within a process and between
 * processes, and that the lock leaves no file behind. A forked child plays the second program, and
 * its exit code carries the answer back.
 */
#include "operation/kit_lock.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // The iteration order of a directory is unspecified, so the names are sorted before two
    // listings are compared.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Tries the lock in a child process, as a second program would.
bool LockableFromAnotherProcess(const std::string& folder)
{
    const pid_t child = ::fork();
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // buffers. A lock the child did get goes with its process.
    if (child == 0)
        ::_exit(KitLock::TryAcquire(folder).ok() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(KitLock, ASecondHolderIsRefusedAtOnceUntilTheFirstLetsGo)
{
    TempDir kit;
    WriteFile(kit.path() / "updateSite.zip", "zip");
    const std::vector<std::string> before = NamesIn(kit.path());

    // The optional lets the test destroy the first lock halfway through, with reset, and then try
    // again.
    std::optional<Result<KitLock>> first;
    first.emplace(KitLock::TryAcquire(kit.folder()));
    ASSERT_TRUE(first->ok()) << first->message();

    const Result<KitLock> second = KitLock::TryAcquire(kit.folder());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.message(), kKitBusyMessage);
    EXPECT_FALSE(LockableFromAnotherProcess(kit.folder()));
    // Another kit is not affected.
    TempDir other;
    EXPECT_TRUE(KitLock::TryAcquire(other.folder()).ok());

    first.reset();
    EXPECT_TRUE(LockableFromAnotherProcess(kit.folder()));
    EXPECT_TRUE(KitLock::TryAcquire(kit.folder()).ok());
    // Nothing is left in the kit that a later run or a person would trip over.
    EXPECT_EQ(NamesIn(kit.path()), before);
}

TEST(KitLock, AMovedLockKeepsHolding)
{
    TempDir kit;
    Result<KitLock> taken = KitLock::TryAcquire(kit.folder());
    ASSERT_TRUE(taken.ok());
    // Both objects live until the end of the test, so the refusal below shows that the move itself
    // did not let go of the kit.
    KitLock held = std::move(taken).value();
    EXPECT_FALSE(KitLock::TryAcquire(kit.folder()).ok());
}

TEST(KitLock, AFolderThatIsNotThereIsNamed)
{
    TempDir dir;
    const std::string missing = (dir.path() / "gone").string() + "/";
    const Result<KitLock> lock = KitLock::TryAcquire(missing);
    ASSERT_FALSE(lock.ok());
    // rfind with position 0 tests for a prefix; the system's reason follows the colon and is not
    // compared.
    EXPECT_EQ(lock.message().rfind("cannot open the kit folder " + missing + ": ", 0), 0u) << lock.message();
}

} // namespace
} // namespace vorlane::test
