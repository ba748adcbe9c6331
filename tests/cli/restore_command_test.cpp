/*
 * Runs the restore command as a separate process on a kit that already had a removal, and judges
 * it by exit status, output and the contents of the whole folder. The fixture builds that kit
 * before each test and keeps two snapshots, one from before the removal and one from after it. A
 * run that must change nothing is compared with the later snapshot, and a run that restores with
 * the earlier one. The test that edits the manifest takes a baseline of its own.
 */
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "operation/kit_lock.h"
#include "operation/run_record.h"
#include "support/recorded_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// A kit after one removal made by hand the way a run leaves it: backups,
// new files, and the run's record.
class RestoreCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteKit(kit.path(), ManifestXml({Feature("x.help", "Help"), Feature("x.tools", "Tools")}),
                 {{"site.xml", "<site/>\n"}, {"plugins/x.help_1.jar", "help"}});
        // Taken before any backup exists, so a restored kit equals it only if the backups are gone
        // as well.
        original = FolderSnapshot(kit.path());
        // The rename frees the archive's name for the smaller zip written next, which lacks
        // plugins/x.help_1.jar, and keeps the old bytes as the backup.
        fs::rename(Archive(), ArchiveBackup());
        WriteZip(Archive(), {{"site.xml", "<site/>\n"}});
        fs::copy_file(Manifest(), ManifestBackup());
        WriteFile(Manifest(), ManifestXml({Feature("x.tools", "Tools")}));
        const Status recorded = RecordRun(Archive().string(), ArchiveBackup().string(), Manifest().string(),
                                          ManifestBackup().string(), {{u"x.help", u"Help"}});
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a kit
        // without its record.
        ASSERT_TRUE(recorded) << recorded.message();
        // Comes last, so that whatever recording the run adds to the folder counts as part of the
        // unchanged state.
        afterRun = FolderSnapshot(kit.path());
    }

    fs::path Archive() const { return kit.path() / "updateSite.zip"; }
    fs::path Manifest() const { return kit.path() / "deploy" / "install.xml"; }
    fs::path ArchiveBackup() const { return kit.path() / "Copy of updateSite.zip"; }
    fs::path ManifestBackup() const { return kit.path() / "deploy" / "Copy of install.xml"; }

    TempDir kit;
    std::map<std::string, std::string> original;
    std::map<std::string, std::string> afterRun;
};

TEST_F(RestoreCommand, DryRunSaysWhatGoesWhereAndChangesNothing)
{
    const ProgramRun text = RunCli({"restore", kit.folder(), "--dry-run"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    // The whole text is compared, so the order (archive before manifest), the indentation and the
    // closing sentence are all fixed here.
    EXPECT_EQ(text.out, "Undo the removal of:\n"
                        "     Help  (x.help)\n"
                        "Put back:\n"
                        "     " +
                            ArchiveBackup().string() + "  ->  " + Archive().string() +
                            "\n"
                            "     " +
                            ManifestBackup().string() + "  ->  " + Manifest().string() +
                            "\n"
                            "Delete the files that removal left:\n"
                            "     " +
                            Archive().string() +
                            "\n"
                            "     " +
                            Manifest().string() +
                            "\n"
                            "No backups are left afterwards.\n");

    const ProgramRun json = RunCli({"restore", "--dry-run", kit.folder(), "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object.at("dryRun"), true);
    EXPECT_EQ(object.at("restored").at(0).at("from"), ArchiveBackup().string());
    EXPECT_EQ(object.at("restored").at(1).at("to"), Manifest().string());
    // One comparison after both dry runs covers the text form and the JSON form.
    EXPECT_EQ(FolderSnapshot(kit.path()), afterRun);
}

TEST_F(RestoreCommand, WithYesPutsTheKitBackAndReportsOneObject)
{
    const ProgramRun run = RunCli({"restore", kit.folder(), "--yes", "--json"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), original);
    const nlohmann::json object = nlohmann::json::parse(run.out);
    EXPECT_EQ(object.at("installfeatures"), nlohmann::json::parse(R"([{"id": "x.help", "name": "Help"}])"));
    // json::array keeps the outer list an array, while each inner list of two key and value pairs
    // becomes an object with "from" and "to".
    EXPECT_EQ(object.at("restored"),
              nlohmann::json::parse(
                  nlohmann::json::array({{{"from", ArchiveBackup().string()}, {"to", Archive().string()}},
                                         {{"from", ManifestBackup().string()}, {"to", Manifest().string()}}})
                      .dump()));
    // These are the same paths as the "to" values above: the files the removal left there are
    // discarded and the backups take their names.
    EXPECT_EQ(object.at("discarded"), nlohmann::json::array({Archive().string(), Manifest().string()}));
    EXPECT_EQ(object.at("backupsLeft"), nlohmann::json::array());
    EXPECT_EQ(object.at("dryRun"), false);

    // The first restore used up the backups, so the same request now ends with 4 rather than 0.
    const ProgramRun again = RunCli({"restore", kit.folder(), "--yes"});
    EXPECT_EQ(again.exitStatus, 4) << "nothing to do";
    EXPECT_NE(again.err.find("no backups"), std::string::npos) << again.err;
}

TEST_F(RestoreCommand, WithoutATerminalAndWithoutYesNothingHappens)
{
    const ProgramRun run = RunCli({"restore", kit.folder()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("not a terminal"), std::string::npos) << run.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), afterRun);
}

TEST_F(RestoreCommand, OnATerminalItAsksFirst)
{
    if (!TerminalsAvailable())
        GTEST_SKIP() << "this system opens no pseudo-terminal";
    // Declining has to come first: it must leave the backups in place for the confirmed run below,
    // which works on the same kit.
    const ProgramRun declined = RunCliOnTerminal({"restore", kit.folder()}, "n\n");
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_NE(declined.out.find("Undo the removal of:\n     Help  (x.help)\n"), std::string::npos) << declined.out;
    EXPECT_NE(declined.out.find("Proceed? [y/N]"), std::string::npos) << declined.out;
    EXPECT_EQ(FolderSnapshot(kit.path()), afterRun);

    const ProgramRun confirmed = RunCliOnTerminal({"restore", kit.folder()}, "y\n");
    EXPECT_EQ(confirmed.exitStatus, 0) << confirmed.out;
    EXPECT_EQ(FolderSnapshot(kit.path()), original);
}

TEST_F(RestoreCommand, AKitInUseIsRefusedWithExitStatusThree)
{
    // The lock object lives until the end of the test, so this process still holds the kit while
    // the command runs.
    Result<KitLock> lock = KitLock::TryAcquire(kit.folder());
    ASSERT_TRUE(lock) << lock.message();
    const ProgramRun run = RunCli({"restore", kit.folder(), "--yes"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.err.find(kKitBusyMessage), std::string::npos) << run.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), afterRun);
}

TEST_F(RestoreCommand, ARefusalExplainsAndChangesNothing)
{
    WriteFile(Manifest(), ManifestXml({Feature("x.tools", "Tools, renamed by hand")}));
    // The edit made after the run was recorded means afterRun no longer fits, so this snapshot is
    // the baseline.
    const auto edited = FolderSnapshot(kit.path());
    // Names the kit by its archive instead of its folder, unlike the other tests.
    const ProgramRun run = RunCli({"restore", (kit.path() / "updateSite.zip").string(), "--yes"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("has changed since the most recent removal"), std::string::npos) << run.err;
    // One line of sentences: no "; " after a full stop, no doubled blanks.
    EXPECT_NE(run.err.find("that change. Nothing was changed.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("  "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FolderSnapshot(kit.path()), edited);
}

} // namespace
} // namespace vorlane::test
