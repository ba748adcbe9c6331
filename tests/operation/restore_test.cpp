/*
 * Checks undoing the most recent removal run and deleting a kit's backups. Every test starts from
 * a small kit in a temporary folder and makes runs by hand, each leaving two backups and a record.
 * It then carries a plan out, interrupts it at a chosen step or expects a refusal, and compares
 * snapshots of the whole kit folder. A plan describes the kit at one moment, so it has to be made
 * after the last run, and recovery from an interrupted restore has to come before the plan.
 */
#include "trim_fixture.h"

#include "engine/backup_names.h"
#include "engine/engine_texts.h"
#include "operation/kit_clean.h"
#include "operation/kit_recovery.h"
#include "operation/operation_texts.h"
#include "operation/restore_job.h"
#include "operation/restore_plan.h"
#include "operation/restore_steps.h"
#include "operation/run_record.h"
#include "support/recorded_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// A kit in a folder of its own, and runs made by hand the way a removal run
// leaves the kit: the archive moved to its backup name and a new one in its
// place, the manifest copied to its backup and rewritten, and the record.
class RestoreFixture : public testing::Test {
public:
    RestoreFixture()
    {
        WriteFile(Archive(), "original archive");
        WriteFile(Manifest(), "<install>original manifest</install>");
        WriteFile(Kit() / "deploy" / "install_en.properties", "a=b\n");
    }

    fs::path Kit() const { return temp.path() / "kit"; }
    std::string KitFolder() const { return Kit().string() + "/"; }
    fs::path Archive() const { return Kit() / "updateSite.zip"; }
    fs::path Manifest() const { return Kit() / "deploy" / "install.xml"; }
    fs::path Deploy() const { return Kit() / "deploy"; }

    // Each call adds one layer: the first leaves Copy of updateSite.zip, the second Copy of Copy
    // of updateSite.zip, and the manifest's backups are named the same way. An ASSERT that fails
    // in here ends this helper, not the calling test.
    void RunByHand(const std::string& archive, const std::string& manifest, const std::string& removedId)
    {
        const NarrowString archiveBackup = FreeBackupPath(KitFolder(), "updateSite.zip");
        const NarrowString manifestBackup = FreeBackupPath(Deploy().string() + "/", "install.xml");
        // The rename comes before the write: the name is then free, and WriteFile makes a new file
        // instead of overwriting the bytes that are to be the backup.
        fs::rename(Archive(), archiveBackup);
        WriteFile(Archive(), archive);
        fs::copy_file(Manifest(), manifestBackup);
        WriteFile(Manifest(), manifest);
        // This comes last because the record holds fingerprints of both backups and of both files
        // left in place; a file changed after this point no longer matches it.
        const Status recorded = RecordRun(Archive().string(), archiveBackup, Manifest().string(), manifestBackup,
                                          {{NarrowToWide(removedId), u"Name of " + NarrowToWide(removedId)}});
        ASSERT_TRUE(recorded) << recorded.message();
    }

    // Plans and carries out a restore; the failure's message when either fails.
    // As a command does: a dead run's journal first, then the restore.
    std::string Restore(const RestoreStepCheck& check = {})
    {
        // Without this the plan would be made on a half-restored kit. The returned text is empty
        // on success, so the tests compare it with "".
        const Result<KitRecovery> recovered = RecoverKit(KitFolder());
        if (!recovered)
            return recovered.message();
        if (recovered->outcome == RecoveryOutcome::CannotRecover)
            return recovered->text;
        Result<RestorePlan> plan = PlanRestore(KitFolder());
        if (!plan)
            return plan.message();
        SilentObserver observer;
        const RestoreOutcome outcome = CarryOutRestore(*plan, observer, check);
        if (!outcome.status)
            return outcome.status.message();
        EXPECT_EQ(outcome.warning, "");
        return "";
    }

    TempDir temp;
};

TEST_F(RestoreFixture, UndoesTheRunsOneAfterTheOtherDownToTheOriginal)
{
    const TreeSnapshot original = SnapshotTree(Kit());
    RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
    const TreeSnapshot afterFirst = SnapshotTree(Kit());
    RunByHand("archive without help and tools", "<install>neither</install>", "Quillon.Tools");

    Result<RestorePlan> plan = PlanRestore(KitFolder());
    ASSERT_TRUE(plan) << plan.message();
    EXPECT_EQ(plan->archive.backupPath, KitFolder() + "Copy of Copy of updateSite.zip");
    EXPECT_EQ(plan->manifest.backupPath, Deploy().string() + "/Copy of Copy of install.xml");
    EXPECT_EQ(plan->archive.state, PutBack::Pending);
    EXPECT_EQ(plan->manifest.state, PutBack::Pending);
    ASSERT_EQ(plan->record.removed.size(), 1u);
    EXPECT_EQ(plan->record.removed[0].id, u"Quillon.Tools");
    EXPECT_EQ(plan->backupsLeft, (std::vector<NarrowString>{KitFolder() + "Copy of updateSite.zip",
                                                            Deploy().string() + "/Copy of install.xml"}));

    ASSERT_EQ(Restore(), "");
    EXPECT_EQ(SnapshotTree(Kit()), afterFirst);
    ASSERT_EQ(Restore(), "");
    EXPECT_EQ(SnapshotTree(Kit()), original);
    EXPECT_TRUE(KitBackups(KitFolder()).empty());
    EXPECT_NE(Restore().find("no backups"), std::string::npos);
}

// Rewrites a run's record as versions before piece digests wrote it: the
// first form, with the SHA-256 of each whole file.
void AsFirstFormRecord(const fs::path& kit, const std::string& archiveBackup, const std::string& manifestBackup)
{
    // The record lies beside the archive, hidden by a leading dot and named after the archive's
    // backup, so .Copy of updateSite.zip.vorlane-run goes with the first run.
    const std::string path = (kit / ("." + archiveBackup + ".vorlane-run")).string();
    Result<RunRecord> record = ReadRunRecord(path);
    ASSERT_TRUE(record) << record.message();
    // The Before prints belong to the backups, the Left prints to the files the run put in place.
    // The pointers lead into record, so the loop below changes it directly.
    const std::pair<fs::path, FileFingerprint*> files[] = {
        {kit / archiveBackup, &record->archiveBefore},
        {kit / "deploy" / manifestBackup, &record->manifestBefore},
        {kit / "updateSite.zip", &record->archiveLeft},
        {kit / "deploy/install.xml", &record->manifestLeft},
    };
    for (const auto& [file, print] : files) {
        Result<FileFingerprint> whole = FingerprintOf(file.string(), DigestKind::Whole);
        ASSERT_TRUE(whole) << whole.message();
        *print = *whole;
    }
    std::string text = RunRecordText(*record);
    text.replace(0, text.find('\n'), "vorlane run record 1");
    WriteFile(path, text);
}

TEST_F(RestoreFixture, RunsRecordedWithWholeFileDigestsAreStillUndoneAndGuarded)
{
    const TreeSnapshot original = SnapshotTree(Kit());
    RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
    // This has to happen before the next run, since the Left prints are taken from the files now
    // in place. The snapshot comes after it because the record is part of the tree.
    AsFirstFormRecord(Kit(), "Copy of updateSite.zip", "Copy of install.xml");
    const TreeSnapshot afterFirst = SnapshotTree(Kit());
    RunByHand("archive without help and tools", "<install>neither</install>", "Quillon.Tools");
    AsFirstFormRecord(Kit(), "Copy of Copy of updateSite.zip", "Copy of Copy of install.xml");

    // One changed byte in the archive the run left is seen through the old digest too.
    WriteFile(Archive(), "archive without help and toolz");
    // tools and toolz have the same length, so the size does not give the change away. Once the
    // old bytes are back, the restore goes ahead.
    const Result<RestorePlan> refused = PlanRestore(KitFolder());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("has changed since the most recent removal"), std::string::npos)
        << refused.message();
    WriteFile(Archive(), "archive without help and tools");

    ASSERT_EQ(Restore(), "");
    EXPECT_EQ(SnapshotTree(Kit()), afterFirst);
    ASSERT_EQ(Restore(), "");
    EXPECT_EQ(SnapshotTree(Kit()), original);
}

TEST_F(RestoreFixture, ARunThatTookAFreedBackupNameIsTheMostRecent)
{
    RunByHand("archive 1", "<install>1</install>", "One");
    RunByHand("archive 2", "<install>2</install>", "Two");
    // The first run's backups deleted by hand: the next run takes their names.
    fs::remove(Kit() / "Copy of updateSite.zip");
    fs::remove(Deploy() / "Copy of install.xml");
    TreeSnapshot beforeThird = SnapshotTree(Kit());
    // The first run's record is stale now; the third run's takes its place.
    beforeThird.erase(".Copy of updateSite.zip.vorlane-run");
    // This run finds Copy of updateSite.zip free and takes it, while the run before it holds the
    // longer Copy of Copy of updateSite.zip. The length of a backup's name therefore does not tell
    // which run is the latest.
    RunByHand("archive 3", "<install>3</install>", "Three");

    Result<RestorePlan> plan = PlanRestore(KitFolder());
    ASSERT_TRUE(plan) << plan.message();
    EXPECT_EQ(plan->archive.backupPath, KitFolder() + "Copy of updateSite.zip");
    EXPECT_EQ(plan->record.removed.at(0).id, u"Three");
    ASSERT_EQ(Restore(), "");
    EXPECT_EQ(SnapshotTree(Kit()), beforeThird);
    // This undoes the second run. It ends at archive 1, because the backup of the original was
    // deleted above.
    ASSERT_EQ(Restore(), "");
    EXPECT_EQ(ReadFile(Archive()), "archive 1");
    EXPECT_EQ(ReadFile(Manifest()), "<install>1</install>");
}

TEST_F(RestoreFixture, APlanConfirmedBeforeAnotherRunIsNotCarriedOut)
{
    RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
    Result<RestorePlan> confirmed = PlanRestore(KitFolder());
    ASSERT_TRUE(confirmed) << confirmed.message();
    RunByHand("archive without tools", "<install>no tools</install>", "Quillon.Tools");
    const TreeSnapshot before = SnapshotTree(Kit());

    SilentObserver observer;
    // The confirmed plan describes the first run, but the second is now the newest, so its backups
    // are no longer the ones to put back. RestoreKit answers KitChanged and touches nothing, and a
    // plan made afresh is accepted.
    const RestoreResult result = RestoreKit(KitFolder(), *confirmed, observer);
    EXPECT_EQ(result.status, JobStatus::KitChanged) << result.outcome.message();
    EXPECT_EQ(SnapshotTree(Kit()), before);

    Result<RestorePlan> current = PlanRestore(KitFolder());
    ASSERT_TRUE(current) << current.message();
    EXPECT_EQ(RestoreKit(KitFolder(), *current, observer).status, JobStatus::Completed);
    EXPECT_EQ(ReadFile(Archive()), "archive without help");
}

TEST_F(RestoreFixture, AFailureAtAnyStepPutsEverythingBack)
{
    RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
    const TreeSnapshot afterRun = SnapshotTree(Kit());
    std::vector<std::string> steps;
    // Each round lets failing steps pass and fails the next: with failing at 2, two calls return
    // Ok and the third is refused. The loop ends when no step is left to fail, after seven failed
    // rounds, and the restore completes. One run is enough, as every failed round leaves the kit
    // as it was.
    for (std::size_t failing = 0;; ++failing) {
        std::size_t reached = 0;
        const std::string failed = Restore([&](std::string_view step) {
            if (reached++ < failing)
                return Status::Ok();
            steps.emplace_back(step);
            return Status::Failure("injected");
        });
        if (failed.empty())
            break;
        EXPECT_NE(failed.find("injected"), std::string::npos) << failed;
        EXPECT_NE(failed.find("The kit was left as it was."), std::string::npos) << failed;
        EXPECT_EQ(SnapshotTree(Kit()), afterRun) << "failing at " << steps.back();
    }
    // Folders for the set-aside files, two exchanges, two set-asides, the record.
    EXPECT_EQ(steps.size(), 7u);
    EXPECT_TRUE(KitBackups(KitFolder()).empty());
}

// The steps of a restore of a run that replaced both files, in their order.
const std::vector<std::string_view> kRestoreSteps = {
    kRestoreJournalStep, kRestoreArchiveFolderStep, kRestoreManifestFolderStep, kRestoreManifestStep,
    kRestoreArchiveStep, kRestoreArchiveAsideStep,  kRestoreManifestAsideStep,  kRestoreRecordStep,
};

TEST_F(RestoreFixture, TheObserverSeesEveryStepInOrderAndCanStopBeforeAny)
{
    const TreeSnapshot original = SnapshotTree(Kit());
    // The list has eight names, one more than the check in CarryOutRestore sees: the observer is
    // also asked about the journal, before the rest.
    for (std::size_t stopAt = 0; stopAt < kRestoreSteps.size(); ++stopAt) {
        const std::string before = "before \"" + std::string(kRestoreSteps[stopAt]) + "\"";
        RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
        const TreeSnapshot afterRun = SnapshotTree(Kit());
        Result<RestorePlan> plan = PlanRestore(KitFolder());
        ASSERT_TRUE(plan) << plan.message();

        // stopAt is the number of steps let through: at 0 nothing begins, at 3 the journal and
        // both folder steps are done and the manifest step is refused.
        CancellingObserver cancelling(stopAt);
        const RestoreResult cancelled = RestoreKit(KitFolder(), *plan, cancelling);
        EXPECT_EQ(cancelled.status, JobStatus::Cancelled) << before << ": " << cancelled.outcome.message();
        EXPECT_EQ(cancelled.outcome.message(), "Cancelled " + before + ".\nThe kit was left as it was.");
        EXPECT_EQ(cancelling.steps,
                  std::vector<std::string>(kRestoreSteps.begin(), kRestoreSteps.begin() + static_cast<long>(stopAt)));
        EXPECT_EQ(SnapshotTree(Kit()), afterRun) << before;

        // The same plan is used again after the cancelled attempt, which works because that
        // attempt left the kit unchanged. A limit equal to the number of steps is never reached,
        // so this observer just records.
        CancellingObserver following(kRestoreSteps.size());
        const RestoreResult done = RestoreKit(KitFolder(), *plan, following);
        ASSERT_EQ(done.status, JobStatus::Completed) << before << ": " << done.outcome.message();
        EXPECT_EQ(following.steps, std::vector<std::string>(kRestoreSteps.begin(), kRestoreSteps.end()));
        EXPECT_EQ(SnapshotTree(Kit()), original) << before;
    }
}

// A clean asks before each step as a restore does: stopped before any of
// them, it says which one and every backup and record stays as it was.
TEST_F(RestoreFixture, ACleanStoppedBeforeAnyStepSaysWhichAndLeavesTheKitAsItWas)
{
    RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
    RunByHand("archive without charts", "<install>no charts</install>", "Quillon.Charts");
    const TreeSnapshot afterRuns = SnapshotTree(Kit());
    const Result<CleanPlan> plan = PlanClean(KitFolder());
    ASSERT_TRUE(plan) << plan.message();
    // The expected steps are built from the plan: the journal first, then one step per file in the
    // plan's order, its text followed by the file's path.
    std::vector<std::string> steps = {std::string(kCleanJournalStep)};
    for (const CleanedFile& file : plan->files)
        steps.push_back(std::string(kCleanFileStep) + file.path);
    // Two backups of each file and two run records.
    ASSERT_EQ(steps.size(), 7U);

    for (std::size_t stopAt = 0; stopAt < steps.size(); ++stopAt) {
        CancellingObserver cancelling(stopAt);
        // One plan serves all rounds. When the stop comes before a later step, files already dealt
        // with must be back too, which the snapshot shows.
        const CleanResult cancelled = CleanKit(*plan, cancelling);
        EXPECT_EQ(cancelled.status, JobStatus::Cancelled) << steps[stopAt] << ": " << cancelled.outcome.message();
        EXPECT_EQ(cancelled.outcome.message(),
                  "Cancelled before \"" + steps[stopAt] + "\".\n" + std::string(kKitLeftAsItWas));
        EXPECT_EQ(cancelling.steps, std::vector<std::string>(steps.begin(), steps.begin() + static_cast<long>(stopAt)));
        EXPECT_EQ(SnapshotTree(Kit()), afterRuns) << steps[stopAt];
    }
    CancellingObserver following(steps.size());
    const CleanResult done = CleanKit(*plan, following);
    ASSERT_EQ(done.status, JobStatus::Completed) << done.outcome.message();
    EXPECT_EQ(following.steps, steps);
    EXPECT_FALSE(SnapshotTree(Kit()).contains("Copy of updateSite.zip"));
}

// Ends the process in the middle of a restore, before step number stopAt.
void KilledRestore(const std::string& kitFolder, std::size_t stopAt)
{
    // The restore runs in a child process, so that ending it abruptly leaves the files as they
    // stood while the test goes on. The child leaves through _exit, which runs no destructors or
    // exit handlers: the fixture is not torn down there, and nothing tidies up the half-done
    // restore.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Result<RestorePlan> plan = PlanRestore(kitFolder);
        if (!plan)
            ::_exit(3);
        std::size_t reached = 0;
        SilentObserver observer;
        const RestoreOutcome outcome = CarryOutRestore(*plan, observer, [&](std::string_view) {
            if (reached++ == stopAt)
                ::_exit(0);
            return Status::Ok();
        });
        ::_exit(outcome.status ? 1 : 2);
    }
    // The exit code tells what happened: 0 for stopped at the wanted step, 1 for a restore that
    // finished first, 2 for one that failed and 3 for no plan.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the restore did not reach step " << stopAt;
}

TEST_F(RestoreFixture, AfterAKillAtAnyStepTheFilesAreWholeAndTheNextRestoreFinishes)
{
    const TreeSnapshot original = SnapshotTree(Kit());
    for (std::size_t stopAt = 0; stopAt < 7; ++stopAt) {
        RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
        KilledRestore(KitFolder(), stopAt);
        const std::string archive = ReadFile(Archive());
        const std::string manifest = ReadFile(Manifest());
        // Either version is accepted for each file by itself: between the two exchanges the
        // manifest can be the original while the archive is still the run's. What may not appear
        // is a partial or mixed file.
        EXPECT_TRUE(archive == "original archive" || archive == "archive without help") << stopAt;
        EXPECT_TRUE(manifest == "<install>original manifest</install>" || manifest == "<install>no help</install>")
            << stopAt;
        // Restore recovers first and then plans. It must still find a run to undo after that,
        // since a kit without backups would give a message here instead of an empty text.
        ASSERT_EQ(Restore(), "") << "after a kill before step " << stopAt;
        EXPECT_EQ(SnapshotTree(Kit()), original) << "after a kill before step " << stopAt;
    }
}

// One way to spoil a kit after two runs, and the refusal expected for it. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores.
struct Refusal {
    std::string name;
    std::function<void(const fs::path& kit)> change; // made after two runs
    std::string said;                                // part of the message
};

// Both paths are relative to the kit folder and name the backups of the second run; the first
// run's have one "Copy of" less.
const fs::path kNewestArchiveBackup = "Copy of Copy of updateSite.zip";
const fs::path kNewestManifestBackup = "deploy/Copy of Copy of install.xml";

const Refusal kRefusals[] = {
    {"ArchiveBackupMissing", [](const fs::path& kit) { fs::remove(kit / kNewestArchiveBackup); },
     "Only one of the two backups"},
    {"ManifestBackupMissing", [](const fs::path& kit) { fs::remove(kit / kNewestManifestBackup); },
     "Only one of the two backups"},
    {"ManifestBackupOfTheEarlierRun",
     [](const fs::path& kit) {
         // This is a real backup, but of the earlier run: the file is there and readable, and just
         // its contents disagree with the record.
         fs::copy_file(kit / "deploy/Copy of install.xml", kit / kNewestManifestBackup,
                       fs::copy_options::overwrite_existing);
     },
     "The backups do not match"},
    {"ArchiveBackupsSwapped",
     [](const fs::path& kit) {
         // The spare name keeps either archive from being overwritten. Afterwards both names exist
         // with each other's contents, so a check of names alone would pass.
         fs::rename(kit / kNewestArchiveBackup, kit / "swap");
         fs::rename(kit / "Copy of updateSite.zip", kit / kNewestArchiveBackup);
         fs::rename(kit / "swap", kit / "Copy of updateSite.zip");
     },
     "The backups do not match"},
    {"ArchiveBackupIsALink",
     [](const fs::path& kit) {
         // The link's target is relative to the kit folder, so reading through the link would give
         // the right bytes; being a link is what gets it refused.
         fs::rename(kit / kNewestArchiveBackup, kit / "elsewhere.zip");
         fs::create_symlink("elsewhere.zip", kit / kNewestArchiveBackup);
     },
     "cannot be read"},
    {"ManifestEditedByHand",
     [](const fs::path& kit) { WriteFile(kit / "deploy/install.xml", "<install>no tools, edited</install>"); },
     "has changed since the most recent removal"},
    {"ArchiveReplacedByHand", [](const fs::path& kit) { WriteFile(kit / "updateSite.zip", "another archive"); },
     "has changed since the most recent removal"},
    {"CurrentManifestMissing", [](const fs::path& kit) { fs::remove(kit / "deploy/install.xml"); }, "cannot be read"},
    {"NewerArchiveBackupWithoutRecord",
     [](const fs::path& kit) { WriteFile(kit / "Copy of Copy of Copy of updateSite.zip", "made by hand"); },
     "no run record describes it"},
    {"NewerManifestBackupWithoutRecord",
     [](const fs::path& kit) { WriteFile(kit / "deploy/Copy of Copy of Copy of install.xml", "made by hand"); },
     "no run record describes it"},
    {"NewestRecordMissing",
     [](const fs::path& kit) { fs::remove(kit / ".Copy of Copy of updateSite.zip.vorlane-run"); },
     "no run record describes it"},
    {"NoRecordAtAll",
     [](const fs::path& kit) {
         // With both records gone the message differs from the case above, where the first run's
         // record is still there.
         fs::remove(kit / ".Copy of Copy of updateSite.zip.vorlane-run");
         fs::remove(kit / ".Copy of updateSite.zip.vorlane-run");
     },
     "No run record was found"},
    {"RecordDamaged",
     [](const fs::path& kit) { fs::resize_file(kit / ".Copy of Copy of updateSite.zip.vorlane-run", 100); }, "damaged"},
};

class RestoreRefusalTest : public RestoreFixture, public testing::WithParamInterface<Refusal> {};

TEST_P(RestoreRefusalTest, ChangesNothing)
{
    RunByHand("archive without help", "<install>no help</install>", "Quillon.Help");
    RunByHand("archive without tools", "<install>no tools</install>", "Quillon.Tools");
    GetParam().change(Kit());
    // The snapshot is taken after the damage, so the comparison also fails if planning repairs or
    // tidies up anything.
    const TreeSnapshot before = SnapshotTree(Kit());
    const Result<RestorePlan> plan = PlanRestore(KitFolder());
    ASSERT_FALSE(plan);
    EXPECT_NE(plan.message().find(GetParam().said), std::string::npos) << plan.message();
    EXPECT_NE(plan.message().find("Nothing was changed."), std::string::npos) << plan.message();
    EXPECT_EQ(SnapshotTree(Kit()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace vorlane::test
