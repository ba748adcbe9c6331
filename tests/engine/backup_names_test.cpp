/*
 * Puts two ways of making a backup, a second hard link to the original and a separate copy,
 * through the same checks in real temporary folders. Each check goes through one helper that picks
 * a free name and then runs the step on it, so name choice and file creation are tested together.
 * Success is judged by what is on disk afterwards: bytes, permissions, inode and the full list of
 * names. The failure checks expect the folder to hold just what it held before.
 */
#include "engine/backup_names.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

using BackupStep = std::function<StepResult(const NarrowString& path, const NarrowString& target)>;

struct MakerCase {
    const char* what;
    BackupStep step;
    bool sameFile; // a second name of the original rather than a copy
};

// The order matters: the folder case in FailuresLeaveNothingBehind picks the copy step as
// kMakers[1].
const MakerCase kMakers[] = {
    {"link", BackUpAs, true},
    {"copy", CopyAs, false},
};

// A backup as a run makes one: the first free name, then the step.
Result<NarrowString> MakeBackup(const MakerCase& maker, const NarrowString& path, const NarrowString& folder,
                                const NarrowString& name)
{
    // The name is only looked up here, not reserved; the file appears when the step runs, and a
    // failed step's status is passed on in place of a path.
    const NarrowString target = FreeBackupPath(folder, name);
    const StepResult step = maker.step(path, target);
    if (!step)
        return step.status();
    return target;
}

// lstat looks at the name itself, so a symbolic link to the original would not pass for a hard
// link. A failed lookup gives 0, and two failures would compare equal, so check first that the
// files exist.
ino_t InodeOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Sorted because directory_iterator promises no order, and callers compare whole lists.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Backups, TakeTheFirstFreeNameAndLeaveEveryTakenOneAlone)
{
    // The prefix is repeated until a name is free: with "Copy of install.xml" taken, the backup
    // becomes "Copy of Copy of install.xml". A dangling link counts as taken though its target
    // does not exist, and a gap is filled first.
    struct Taken {
        const char* what;
        std::function<void(const fs::path& folder)> make; // what is already there
        std::string expected;                             // the name the backup gets
    };
    const Taken cases[] = {
        {"nothing", [](const fs::path&) {}, "Copy of install.xml"},
        {"an older backup", [](const fs::path& f) { WriteFile(f / "Copy of install.xml", "older"); },
         "Copy of Copy of install.xml"},
        {"two older backups",
         [](const fs::path& f) {
             WriteFile(f / "Copy of install.xml", "older");
             WriteFile(f / "Copy of Copy of install.xml", "oldest");
         },
         "Copy of Copy of Copy of install.xml"},
        {"a dangling link", [](const fs::path& f) { fs::create_symlink("nowhere", f / "Copy of install.xml"); },
         "Copy of Copy of install.xml"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f / "Copy of install.xml"); },
         "Copy of Copy of install.xml"},
        {"a gap: only the second name", [](const fs::path& f) { WriteFile(f / "Copy of Copy of install.xml", "x"); },
         "Copy of install.xml"},
    };
    for (const MakerCase& maker : kMakers) {
        for (const Taken& taken : cases) {
            SCOPED_TRACE(std::string(maker.what) + ", " + taken.what);
            TempDir dir;
            const fs::path original = dir.path() / "install.xml";
            WriteFile(original, "original bytes");
            // Mode 0440 is unlike what a newly created file normally gets, so a copy that fails to
            // carry permissions over shows up below.
            fs::permissions(original, fs::perms::owner_read | fs::perms::group_read);
            taken.make(dir.path());
            const std::vector<std::string> namesBefore = NamesIn(dir.path());
            std::map<std::string, std::string> before;
            // symlink_status does not follow links, so the dangling link and the folder are
            // skipped here; the name list still covers them.
            for (const std::string& name : namesBefore)
                if (fs::is_regular_file(fs::symlink_status(dir.path() / name)))
                    before[name] = ReadFile(dir.path() / name);

            const Result<NarrowString> made = MakeBackup(maker, original.string(), dir.folder(), "install.xml");
            ASSERT_TRUE(made.ok()) << made.message();
            EXPECT_EQ(*made, dir.folder() + taken.expected);
            EXPECT_EQ(ReadFile(*made), "original bytes");
            EXPECT_EQ(fs::status(*made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
            EXPECT_EQ(InodeOf(*made) == InodeOf(original), maker.sameFile);
            for (const auto& [name, bytes] : before)
                EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
            // Only the backup is new: no temporary copy is left behind.
            std::vector<std::string> expectedNames = namesBefore;
            // Had the backup replaced a taken name, the folder would list it once and this list
            // twice.
            expectedNames.push_back(taken.expected);
            std::sort(expectedNames.begin(), expectedNames.end());
            EXPECT_EQ(NamesIn(dir.path()), expectedNames);
        }
    }
}

TEST(Backups, FailuresLeaveNothingBehind)
{
    for (const MakerCase& maker : kMakers) {
        SCOPED_TRACE(maker.what);
        TempDir dir;
        const NarrowString missing = dir.folder() + "nothing-here";
        const Result<NarrowString> made = MakeBackup(maker, missing, dir.folder(), "nothing-here");
        EXPECT_FALSE(made.ok());
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
    TempDir dir;
    fs::create_directory(dir.path() / "a-folder");
    const Result<NarrowString> copied = MakeBackup(kMakers[1], dir.folder() + "a-folder", dir.folder(), "a-folder");
    ASSERT_FALSE(copied.ok());
    EXPECT_NE(copied.message().find(dir.folder() + "a-folder is not a regular file"), std::string::npos)
        << copied.message();
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"a-folder"});
}

} // namespace
} // namespace vorlane::test
