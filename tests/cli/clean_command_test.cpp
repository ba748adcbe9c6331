// clean KIT: the backups and run records of earlier runs go, after
// confirmation; what it removes and frees is told.
#include "cli/cli_process.h"
#include "cli/json_vocabulary.h"
#include "cli/test_kit.h"
#include "operation/kit_lock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Opt.B requires org.b, for which the archive has no file, so trimming it changes the manifest but
// takes no entry out. Keep.C is not trimmed in these tests.
void MakeKit(const fs::path& kit)
{
    WriteKit(
        kit,
        ManifestXml({Feature("Opt.A", "A").Requires("com.alpha.tool.feature"), Feature("Opt.B", "B").Requires("org.b"),
                     Feature("Keep.C", "C").Requires("net.gamma.core.feature")}),
        {{"plugins/com.alpha.tool_1.jar", std::string(700, 'a')}, {"plugins/net.gamma.core_1.jar", "c"}});
}

std::uint64_t SizeOf(const fs::path& file) { return fs::file_size(file); }

TEST(CleanCommand, RemovesEveryBackupAndRecordAndTellsTheBytesFreed)
{
    TempDir temp;
    MakeKit(temp.path());
    ASSERT_EQ(RunCli({"trim", temp.folder(), "Opt.A", "-qy"}).exitStatus, 0);
    // Nothing leaves the archive: its backup is a second name, which frees nothing.
    ASSERT_EQ(RunCli({"trim", temp.folder(), "Opt.B", "-qy"}).exitStatus, 0);
    const fs::path kit = temp.path();
    // What two trims leave: two backups of the archive, two of the manifest and two run records.
    const std::vector<fs::path> runFiles = {
        kit / "Copy of Copy of updateSite.zip",         kit / "Copy of updateSite.zip",
        kit / "deploy" / "Copy of Copy of install.xml", kit / "deploy" / "Copy of install.xml",
        kit / ".Copy of updateSite.zip.vorlane-run",    kit / ".Copy of Copy of updateSite.zip.vorlane-run"};
    std::uint64_t freed = 0;
    for (const fs::path& file : runFiles) {
        // Asserted first, as SizeOf throws for a file that is not there.
        ASSERT_TRUE(fs::exists(file)) << file;
        // The newer archive backup shares its data with updateSite.zip, so removing that one name
        // frees nothing and its size stays out of the sum.
        if (file.filename() != "Copy of Copy of updateSite.zip")
            freed += SizeOf(file);
    }
    ASSERT_TRUE(fs::equivalent(kit / "Copy of Copy of updateSite.zip", kit / "updateSite.zip"));
    const auto before = FolderSnapshot(kit);

    const ProgramRun dry = RunCli({"clean", temp.folder(), "--dry-run", "--json"});
    ASSERT_EQ(dry.exitStatus, 0) << dry.err;
    const nlohmann::ordered_json planned = nlohmann::ordered_json::parse(dry.out);
    // Holds the structure of the output against the documented example; the values are checked one
    // by one below.
    EXPECT_EQ(ShapeDifference(planned, DocumentedExample("clean")), "") << dry.out;
    EXPECT_EQ(planned.at("bytesFreed"), freed);
    EXPECT_EQ(planned.at("dryRun"), true);
    EXPECT_EQ(planned.at("removed").size(), runFiles.size());
    EXPECT_EQ(RunCli({"clean", temp.folder()}).exitStatus, 2); // no terminal, no --yes
    // One comparison covers both runs above: neither the dry run nor the refused one may touch the
    // kit.
    EXPECT_EQ(FolderSnapshot(kit), before);

    const ProgramRun run = RunCli({"clean", temp.folder(), "--yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const fs::path& file : runFiles) {
        EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_NE(run.out.find(file.string()), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find("Freed " + std::to_string(freed) + " bytes."), std::string::npos) << run.out;
    // The kit as the trims left it, and nothing else.
    auto expected = before;
    // Takes the six files out of the earlier snapshot by their paths relative to the kit. Equality
    // then shows that nothing else was removed and that clean left nothing of its own.
    for (const fs::path& file : runFiles)
        expected.erase(fs::relative(file, kit).string());
    EXPECT_EQ(FolderSnapshot(kit), expected);

    // With backups and records gone there is nothing to clean and nothing to restore, and both
    // commands answer with 4.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"clean", temp.folder(), "--yes"}, {"restore", temp.folder(), "--yes"}}) {
        const ProgramRun nothing = RunCli(command);
        EXPECT_EQ(nothing.exitStatus, 4) << command[0] << ": " << nothing.err;
    }
}

TEST(CleanCommand, ABusyKitIsRefusedAndOnlyRegularFilesOfBackupNamesGo)
{
    TempDir temp;
    MakeKit(temp.path());
    ASSERT_EQ(RunCli({"trim", temp.folder(), "Opt.A", "-qy"}).exitStatus, 0);
    // A folder of a backup's name is no backup.
    fs::create_directories(temp.path() / "deploy" / "Copy of Copy of install.xml");
    const auto before = FolderSnapshot(temp.path());
    {
        // The inner block bounds the life of the lock: it must be released before the second
        // clean, which has to succeed.
        Result<KitLock> lock = KitLock::TryAcquire(temp.folder());
        ASSERT_TRUE(lock.ok());
        EXPECT_EQ(RunCli({"clean", temp.folder(), "--yes"}).exitStatus, 3);
        EXPECT_EQ(FolderSnapshot(temp.path()), before);
    }
    const ProgramRun run = RunCli({"clean", temp.folder(), "--yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The folder bears a backup's name in the place where backups lie, so only its being a folder
    // keeps it from removal.
    EXPECT_TRUE(fs::is_directory(temp.path() / "deploy" / "Copy of Copy of install.xml"));
    EXPECT_FALSE(fs::exists(temp.path() / "deploy" / "Copy of install.xml"));
}

} // namespace
} // namespace vorlane::test
