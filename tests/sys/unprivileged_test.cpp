/*
 * Exercises RunUnprivileged, which takes folders to hand over, the work to run, and paths that
 * stay root's. The tests branch on CanMakeForeignEntries: where it is true the work is expected in
 * a child under an ordinary user, otherwise in the calling process. Results travel back as a
 * WorkResult, and an exception thrown by the work must surface in the caller.
 */
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

uid_t OwnerOf(const fs::path& path)
{
    // lstat reports the owner of a link itself, not of its target. The struct starts zeroed, so a
    // failed call records a failure and returns 0, which is also root's id.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_uid;
}

TEST(RunUnprivilegedTest, RunsAsAnOrdinaryUserAndBringsTheWholeMessageBack)
{
    const bool asRoot = test::CanMakeForeignEntries();
    // Larger than a pipe holds, so that it must be read while the child writes.
    const std::string longText(200 * 1024, 'x');
    // The failing round matters as much as the other: the whole message must return when ok is
    // false too.
    for (const bool succeeded : {true, false}) {
        SCOPED_TRACE(succeeded);
        const test::WorkResult result = test::RunUnprivileged({}, [&] {
            return test::WorkResult(succeeded && ::geteuid() != 0 && ::getgid() != 0, "start" + longText + "end");
        });
        EXPECT_EQ(result.ok, succeeded);
        EXPECT_EQ(result.message, "start" + longText + "end");
        EXPECT_EQ(result.inChild, asRoot);
    }
}

TEST(RunUnprivilegedTest, HandsOverTheTreesExceptWhatRootKeeps)
{
    if (!test::CanMakeForeignEntries())
        GTEST_SKIP() << "needs root to hand entries over";
    test::TempDir dir;
    for (const char* path : {"given/a", "given/kept/b", "other/c"})
        test::WriteFile(dir.path() / path, "x");
    // The target is relative, so the link points at given/a. The work deletes that file, and the
    // dangling link's owner can still be read with lstat.
    fs::create_symlink("a", dir.path() / "given/link");
    const fs::path kept = dir.path() / "given/kept";

    const test::WorkResult result = test::RunUnprivileged({dir.path() / "given"},
                                                          [&] {
                                                              // The user may delete what it was given, but not what
                                                              // lies in a folder root kept.
                                                              return ::unlink((dir.path() / "given/a").c_str()) == 0 &&
                                                                     ::unlink((kept / "b").c_str()) != 0;
                                                          },
                                                          {kept});
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_FALSE(fs::exists(dir.path() / "given/a"));
    // given/kept/b changes hands although its folder does not: the exception covers the named
    // folder alone, not what lies below it. Its deletion still fails, since unlink needs write
    // permission on the folder.
    for (const char* path : {"given", "given/link", "given/kept/b"})
        EXPECT_EQ(OwnerOf(dir.path() / path), 65534u) << path;
    for (const char* path : {"given/kept", "other", "other/c"})
        EXPECT_EQ(OwnerOf(dir.path() / path), 0u) << path;
}

TEST(RunUnprivilegedTest, AnExceptionInTheWorkFailsTheCallerWithItsText)
{
    try {
        test::RunUnprivileged({}, []() -> test::WorkResult { throw std::runtime_error("work broke"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("work broke"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace vorlane
