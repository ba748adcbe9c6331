/*
 * Checks that a direct trim can be killed with SIGKILL at any of many moments without losing the
 * original archive. A complete run is timed first and its results are kept; fresh copies of the
 * same kit are then trimmed and killed after growing delays, and their files are compared with the
 * original and the complete result. This works because two direct trims of equal kits write equal
 * bytes. A second test plants leftovers of a killed run and checks which of them the next run
 * removes.
 */
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

using Clock = std::chrono::steady_clock;

// Big enough that a run spends a while in each of its stages.
void MakeKit(const fs::path& kit)
{
    ArchiveEntries entries;
    std::string block;
    // A block is 52,890 bytes, and 60 plug-ins of 40 files hold it, so the kit has about 127 MB
    // before compression.
    for (int i = 0; i < 2000; ++i)
        block += "bytes of a class file " + std::to_string(i) + "\n";
    // Plug-ins 0, 3, 6 and so on, 20 of the 60, belong to the installfeature that is trimmed. The
    // run therefore has 800 files to leave out and 1600 to carry over.
    for (int plugin = 0; plugin < 60; ++plugin) {
        const std::string name = plugin % 3 == 0 ? "org.demo.charts_" : "org.demo.core_";
        for (int file = 0; file < 40; ++file)
            entries["plugins/" + name + std::to_string(plugin) + "/c" + std::to_string(file) + ".class"] =
                block + std::to_string(file);
    }
    entries["features/org.demo.charts.feature_1.0.jar"] = block;
    WriteKit(kit,
             ManifestXml({Feature("x.core", "Core").Requires("org.demo.core.feature"),
                          Feature("x.charts", "Charts").Requires("org.demo.charts.feature")}),
             entries);
}

// The empty string at index 1 is the place of the kit's path; users copy the list and fill it in.
const std::vector<std::string> kTrimArgs = {"trim", "", "x.charts", "--yes", "--engine", "direct"};

// Starts a direct trim of kit, kills it after the delay (unless it ended
// before) and waits for it.
void KillTrimAfter(const fs::path& kit, std::chrono::microseconds delay)
{
    std::vector<std::string> args = kTrimArgs;
    args[1] = kit.string();
    // execv wants writable, null-terminated pointers. They point into program and args, which must
    // not change from here on. All of it is built before the fork, so the child needs no memory
    // allocation.
    std::vector<char*> argv;
    std::string program = VORLANE_CLI;
    argv.push_back(program.data());
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child makes plain system calls and leaves with _exit, so it runs none of the test
    // program's exit handlers if execv fails.
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, 0);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // A child that has ended already stays a zombie until waitpid, so its process id cannot be
    // taken by another process and a late kill does no harm.
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    // Waiting here ensures that nothing still writes to the kit when the caller reads it. The
    // status does not matter: killed and finished are both fine.
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST(DirectRunKilled, LeavesTheOriginalWholeUnderOneOfItsNames)
{
    TempDir dir;
    const fs::path pristine = dir.path() / "pristine";
    MakeKit(pristine);
    const std::string archive = ReadFile(pristine / "updateSite.zip");
    const std::string manifest = ReadFile(pristine / "deploy" / "install.xml");

    // A complete run gives what a finished kill point may show, and how long a run takes.
    const fs::path finished = dir.path() / "finished";
    fs::copy(pristine, finished, fs::copy_options::recursive);
    std::vector<std::string> args = kTrimArgs;
    args[1] = finished.string();
    const Clock::time_point start = Clock::now();
    const ProgramRun run = RunCli(args);
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string trimmedArchive = ReadFile(finished / "updateSite.zip");
    const std::string trimmedManifest = ReadFile(finished / "deploy" / "install.xml");

    // Kill points spread over twice the length of the run: a loaded machine
    // runs it slower than the measured one.
    constexpr int kPoints = 40;
    // Gives 41 delays of length * point / 20: point 0 kills at once, 10 at half the measured time,
    // 20 at its full length and 40 at twice that.
    for (int point = 0; point <= kPoints; ++point) {
        SCOPED_TRACE("kill point " + std::to_string(point));
        const fs::path kit = dir.path() / ("kit" + std::to_string(point));
        fs::copy(pristine, kit, fs::copy_options::recursive);
        KillTrimAfter(kit, length * point * 2 / kPoints);

        const fs::path current = kit / "updateSite.zip";
        const fs::path backup = kit / "Copy of updateSite.zip";
        // Even between setting the original aside and putting the new archive in place, the name
        // must not be missing. The assertion is fatal because the checks below read the file.
        ASSERT_TRUE(fs::exists(current)) << "updateSite.zip is missing";
        const std::string now = ReadFile(current);
        // EXPECT_TRUE on a comparison keeps megabytes of archive bytes out of the failure message,
        // which EXPECT_EQ would print.
        EXPECT_TRUE(now == archive || now == trimmedArchive)
            << "updateSite.zip is neither the original nor the new one";
        EXPECT_TRUE(now == archive || (fs::exists(backup) && ReadFile(backup) == archive))
            << "the original is whole under neither of its names";
        if (fs::exists(backup)) {
            EXPECT_TRUE(ReadFile(backup) == archive) << "the backup name shows something else";
        }
        const std::string manifestNow = ReadFile(kit / "deploy" / "install.xml");
        EXPECT_TRUE(manifestNow == manifest || manifestNow == trimmedManifest) << "the manifest is not whole";
        // Fixes the order of the two replacements: the archive changes first, then the manifest.
        // An old manifest beside a new archive is allowed at a kill, the reverse is not.
        if (manifestNow == trimmedManifest) {
            EXPECT_EQ(now, trimmedArchive) << "a manifest without the installfeatures beside an archive with them";
        }
        if (fs::exists(kit / "deploy" / "Copy of install.xml")) {
            EXPECT_EQ(ReadFile(kit / "deploy" / "Copy of install.xml"), manifest);
        }
        // Removed at once, or 41 copies of the kit would pile up on the disk.
        fs::remove_all(kit);
    }
}

// A run killed after naming its new archive leaves it under a hidden name;
// the next direct run removes such files, and nothing else of that name.
TEST(DirectRunKilled, ItsLeftoverNewArchiveGoesAtTheNextRun)
{
    TempDir dir;
    const fs::path kit = dir.path() / "kit";
    MakeKit(kit);
    // The one of the four that must go: a regular file whose name starts with ".vorlane-tmp-". The
    // next two have the prefix but are a folder and a link, and the last lacks the final hyphen.
    WriteFile(kit / ".vorlane-tmp-1a2b3c", "the part of a new archive a killed run wrote");
    fs::create_directory(kit / ".vorlane-tmp-folder");
    fs::create_symlink("updateSite.zip", kit / ".vorlane-tmp-link");
    WriteFile(kit / ".vorlane-tmpother", "not a new archive's name");

    std::vector<std::string> args = kTrimArgs;
    args[1] = kit.string();
    const ProgramRun run = RunCli(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_FALSE(fs::exists(kit / ".vorlane-tmp-1a2b3c"));
    EXPECT_TRUE(fs::is_directory(kit / ".vorlane-tmp-folder"));
    // is_symlink looks at the link itself; exists would follow it to updateSite.zip.
    EXPECT_TRUE(fs::is_symlink(kit / ".vorlane-tmp-link"));
    EXPECT_TRUE(fs::exists(kit / ".vorlane-tmpother"));
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kit))
        if (!entry.path().filename().string().ends_with(".vorlane-run")) // the run's record, for restore
            names.insert(entry.path().filename().string());
    // The full set also catches a temporary file that this run left behind under some other name.
    EXPECT_EQ(names, (std::set<std::string>{"Copy of updateSite.zip", "deploy", "updateSite.zip", ".vorlane-tmp-folder",
                                            ".vorlane-tmp-link", ".vorlane-tmpother"}));
}

} // namespace
} // namespace vorlane::test
