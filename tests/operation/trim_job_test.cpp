// The removal run as a job: the kit lock, the change check, backups that are
// never overwritten, runs that meet on one kit, and a failure or a stop at
// every stage of every engine.

#include "fake_engine.h"
#include "holding_observer.h"
#include "kit_fixture.h"
#include "trim_fixture.h"

#include "engine/direct_engine.h"
#include "engine/engine_factory.h"
#include "manifest/kit.h"
#include "operation/kit_lock.h"
#include "operation/trim_job.h"
#include "operation/trim_plan.h"
#include "operation/trim_session.h"
#include "plan/directory_selection.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The two choices share no id, so each can still be made after the other has run. The first one is
// also the choice whose deleted entries are kExpectedDeleted.
const std::vector<WideString> kFirstIds = {u"Opt.Editor", u"Opt.Tools"};
const std::vector<WideString> kSecondIds = {u"Opt.Other"};

// The engines every table below runs through.
const EngineKind kEngines[] = {EngineKind::Tools, EngineKind::Direct};

bool TempRootEmpty(const KitFixture& k) { return fs::is_empty(k.TempRoot()); }

// A job of the fixture's session with an engine of kind, wrapped when asked.
TrimJob JobWith(const KitFixture& k, EngineKind kind,
                const std::function<std::unique_ptr<ArchiveEngine>(std::unique_ptr<ArchiveEngine>)>& wrap = {})
{
    // The input is taken from the session now, not when the job runs. Tests use that gap to change
    // the kit between the choice and the run.
    Result<TrimJobInput> input = k.session.MakeJobInput();
    Result<std::unique_ptr<ArchiveEngine>> engine = MakeEngine(kind, k.session.ToolsSettings());
    // GoogleTest's fatal assertions need a function that returns void, so this helper throws
    // instead, and the exception fails the test that called it.
    if (!input || !engine)
        throw std::runtime_error(input ? engine.message() : input.message());
    std::unique_ptr<ArchiveEngine> used = std::move(engine).value();
    if (wrap)
        used = wrap(std::move(used));
    return TrimJob(std::move(input).value(), std::move(used));
}

TEST(TrimJob, ALockedKitIsRefusedAtOnceAndReadersAreNotBlocked)
{
    KitFixture k;
    ASSERT_TRUE(k.LoadAndSelect(kFirstIds));
    const TreeSnapshot before = SnapshotTree(k.Kit());
    // Taken in the same process as the run below, so the lock must also keep out a second holder
    // in one process. It stays in scope to the end, which puts the later listing and planning
    // under a held lock too.
    Result<KitLock> held = KitLock::TryAcquire(k.Kit().string() + "/");
    ASSERT_TRUE(held.ok()) << held.message();

    const TrimJobResult result = k.Trim(k.observer);
    EXPECT_EQ(result.status, JobStatus::KitBusy);
    EXPECT_EQ(result.outcome.message(), kKitBusyMessage);
    // No status text means that the refusal came before the first stage was reported.
    EXPECT_TRUE(k.observer.texts.empty());
    EXPECT_EQ(SnapshotTree(k.Kit()), before);
    EXPECT_TRUE(TempRootEmpty(k));

    // Listing and planning read the kit while the lock is held.
    const Result<std::unique_ptr<vorlane::Kit>> load = LoadManifest(k.Kit().string() + "/");
    ASSERT_TRUE(load.ok()) << load.message();
    EXPECT_FALSE((*load)->ListedFeatures().empty());
    Result<TrimPlan> planned = PlanTrim(**load, kFirstIds);
    ASSERT_TRUE(planned.ok()) << planned.message();
    const TrimPlan& plan = *planned;
    EXPECT_EQ(plan.entries, kExpectedDeleted);
}

TEST(TrimJob, AKitThatChangedSinceItWasLoadedIsRefusedUntouched)
{
    struct Change {
        const char* what;
        std::function<void(KitFixture&)> make;
    };
    const Change changes[] = {
        {"manifest edited",
         [](KitFixture& k) { WriteFile(k.Manifest(), ReadFile(k.Manifest()) + "<!-- edited -->\n"); }},
        {"archive replaced by a copy of itself",
         [](KitFixture& k) {
             // The bytes stay the same but the name now leads to a different file. Equal content
             // is not enough for the run to go on.
             fs::copy_file(k.Archive(), k.Kit() / "other.zip");
             fs::rename(k.Kit() / "other.zip", k.Archive());
         }},
        {"archive touched",
         [](KitFixture& k) {
             // Sets the access and modification times to 1,000,000 seconds after the epoch and
             // leaves the bytes and the file itself alone.
             const timespec times[2] = {{1'000'000, 0}, {1'000'000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, k.Archive().c_str(), times, 0), 0);
         }},
        {"archive trimmed by someone else",
         [](KitFixture& k) {
             k.Build(kFeatures, {kSite.begin(), kSite.end() - 3});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        KitFixture k;
        ASSERT_TRUE(k.LoadAndSelect(kFirstIds));
        change.make(k);
        // Taken after the change, so the comparison below shows that the refused run added nothing
        // and did not undo the other party's edit.
        const TreeSnapshot changed = SnapshotTree(k.Kit());

        const TrimJobResult result = k.Trim(k.observer);
        EXPECT_EQ(result.status, JobStatus::KitChanged);
        EXPECT_EQ(result.outcome.message(), kKitChangedMessage);
        EXPECT_TRUE(k.observer.texts.empty());
        EXPECT_EQ(SnapshotTree(k.Kit()), changed);
        EXPECT_TRUE(TempRootEmpty(k));
    }
}

// Changes of the archive after the choice was planned: another archive put
// in its place, or its file written over with another archive's bytes.
struct ArchiveChange {
    const char* what;
    std::function<void(const KitFixture&, const std::string&)> make; // the kit, the other archive's bytes
};
const ArchiveChange kArchiveChanges[] = {
    {"replaced",
     [](const KitFixture& k, const std::string& other) {
         // The rename puts a new file under the archive's name, so a descriptor opened earlier
         // still reads the old bytes. In the second case it is the open file's own content that
         // changes.
         WriteFile(k.Kit() / "other.zip", other);
         fs::rename(k.Kit() / "other.zip", k.Archive());
     }},
    {"written over in place", [](const KitFixture& k, const std::string& other) { WriteFile(k.Archive(), other); }},
};

// The archive of the kit without its last three site entries (one of them is
// the tools plug-in that the first ids remove, two are kept).
std::string OtherArchive()
{
    KitFixture other;
    other.Build(kFeatures, {kSite.begin(), kSite.end() - 3});
    // Returns the bytes and not a path, because the fixture's files do not outlive this call.
    return ReadFile(other.Archive());
}

TEST(TrimJob, AnArchiveChangedBetweenPlanAndRunIsRefusedUntouched)
{
    const std::string other = OtherArchive();
    for (const ArchiveChange& change : kArchiveChanges) {
        for (const bool intoFolder : {false, true}) {
            SCOPED_TRACE(std::string(change.what) + (intoFolder ? ", into a new folder" : ", in place"));
            KitFixture k;
            k.session.SetEngine(EngineKind::Direct);
            // Nothing is selected here; the ids go straight to PrepareTrim, which both plans the
            // choice and makes the job. An empty output folder means a run in place.
            ASSERT_TRUE(k.LoadAndSelect({}));
            const fs::path output = k.temp.path() / "out";
            PreparedTrim prepared = k.session.PrepareTrim(kFirstIds, intoFolder ? output.string() : "");
            ASSERT_TRUE(prepared.job.ok()) << prepared.job.message();
            // Has to come after PrepareTrim: the plan and the job then belong to an archive that
            // is no longer there.
            change.make(k, other);
            const TreeSnapshot changed = SnapshotTree(k.Kit());

            const TrimJobResult result = std::move(prepared.job).value().Run(k.observer);
            EXPECT_EQ(result.status, JobStatus::KitChanged);
            EXPECT_EQ(result.outcome.message(), kKitChangedMessage);
            EXPECT_EQ(SnapshotTree(k.Kit()), changed);
            EXPECT_FALSE(fs::exists(output));
        }
    }
}

// A reading of the archive made before it changed, handed to a job of the kit
// as it is now: the run reads the archive again, and trims what is there.
TEST(TrimJob, ARunStartsFromThePlansReadingOnlyOfTheArchiveAsItIsNow)
{
    const std::string other = OtherArchive();
    for (const EngineKind kind : kEngines) {
        for (const ArchiveChange& change : kArchiveChanges) {
            for (const bool intoFolder : {false, true}) {
                SCOPED_TRACE(std::string(EngineKindName(kind)) + ", " + change.what +
                             (intoFolder ? ", into a new folder" : ", in place"));
                KitFixture k;
                // Read before the change on purpose. This reading becomes stale and is handed to
                // the job further down.
                Result<RunArchive> planned = OpenRunArchive(k.Archive().string());
                ASSERT_TRUE(planned.ok() && planned->directory) << planned.status().message();
                change.make(k, other);
                // The kit is loaded only after the change, so the job's own picture of the kit is
                // current and the run is not refused with KitChanged. Only the planned reading is
                // out of date.
                ASSERT_TRUE(k.LoadAndSelect(kFirstIds));
                const std::vector<std::string> namesNow = ArchiveNames(k.Archive());
                const Result<TrimPlan> plan = PlanTrim(*k.session.CurrentKit(), kFirstIds);
                ASSERT_TRUE(plan.ok()) << plan.message();

                Result<TrimJobInput> input = k.session.MakeJobInput();
                Result<std::unique_ptr<ArchiveEngine>> engine = MakeEngine(kind, k.session.ToolsSettings());
                ASSERT_TRUE(input.ok() && engine.ok());
                // Replaces whatever reading the input had with the stale one. A run that trusted
                // it would work from a directory with three more site entries than the archive now
                // has.
                input->plannedArchive = std::move(planned).value();
                const fs::path output = k.temp.path() / "out";
                if (intoFolder)
                    input->outputFolder = output.string();
                const TrimJobResult result =
                    TrimJob(std::move(input).value(), std::move(engine).value()).Run(k.observer);
                ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
                EXPECT_EQ(ArchiveNames((intoFolder ? output : k.Kit()) / "updateSite.zip"),
                          Without(namesNow, plan->entries));
                // One of the three missing entries would have been deleted by these ids, so this
                // count also differs from the one the old archive would give.
                EXPECT_EQ(result.entriesRemoved, plan->entries.size());
                // A run into a new folder leaves the source archive as it was. A run in place
                // moves on to a new archive, and its backup must hold the changed bytes, not those
                // first read.
                if (intoFolder)
                    EXPECT_EQ(ArchiveNames(k.Archive()), namesNow);
                else
                    EXPECT_EQ(ReadFile(result.archiveBackup), other);
            }
        }
    }
}

// The run starts from the reading that its choice was planned from, the
// window's planner's reading included: once the archive can no longer be
// opened, the run still trims it, by the descriptor that read it.
TEST(TrimJob, ARunStartsFromTheReadingItsChoiceWasPlannedFrom)
{
    for (const bool planner : {false, true}) {
        for (const bool intoFolder : {false, true}) {
            SCOPED_TRACE(std::string(planner ? "read for the planner" : "read for the plan") +
                         (intoFolder ? ", into a new folder" : ", in place"));
            KitFixture k;
            const fs::path outputs = k.temp.path() / "outputs";
            fs::create_directories(outputs);
            const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());
            // Takes all permissions away and then tries to open the archive, answering true only
            // if that fails. Root can open a file without permissions, which is why the work below
            // runs unprivileged; otherwise the test would prove nothing.
            const auto shut = [&k] {
                fs::permissions(k.Archive(), fs::perms::none);
                return ::open(k.Archive().c_str(), O_RDONLY | O_CLOEXEC) < 0;
            };
            // The work returns a value, so fatal assertions cannot be used in it. Each problem
            // comes back as a WorkResult with its message and is checked once outside.
            const WorkResult done = RunUnprivileged({k.Kit(), k.TempRoot(), outputs}, [&]() -> WorkResult {
                TrimSession session;
                session.SetEngine(EngineKind::Direct);
                session.SetTempRoot(k.TempRoot().string());
                if (Status loaded = session.LoadKit(k.Kit().string()); !loaded)
                    return loaded;
                if (planner) {
                    // The planner lives only for this if statement. PrepareTrim below can no
                    // longer open the archive, so it has to make do with the reading the session
                    // kept from here.
                    if (Result<KitPlanner> made = session.MakePlanner(); !made)
                        return made.status();
                    if (!shut())
                        return {false, "the archive can still be opened"};
                }
                PreparedTrim prepared =
                    session.PrepareTrim(kFirstIds, intoFolder ? (outputs / "out").string() : std::string());
                if (!prepared.plan || !prepared.job)
                    return prepared.plan ? prepared.job.status() : prepared.plan.status();
                // A plan made from the kept reading must be the usual one, so that the later
                // comparison of names is about the same choice.
                if (prepared.plan->entries != kExpectedDeleted)
                    return {false, "another plan"};
                // Without a planner, PrepareTrim has to read the archive itself, so it is shut
                // only now, between the plan and the run.
                if (!planner && !shut())
                    return {false, "the archive can still be opened"};
                RecordingObserver observer;
                const TrimJobResult result = std::move(prepared.job).value().Run(observer);
                return {result.status == JobStatus::Completed, result.outcome.message()};
            });
            ASSERT_TRUE(done.ok) << done.message;
            // Gives read access back, whichever file now has the archive's name, so that its
            // entries can be listed.
            fs::permissions(k.Archive(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(ArchiveNames(intoFolder ? outputs / "out" / "updateSite.zip" : k.Archive()),
                      Without(namesBefore, kExpectedDeleted));
        }
    }
}

TEST(TrimJob, BackupNamesTakenAfterPlanningAreKeptAndTheNextOnesUsed)
{
    for (const EngineKind kind : kEngines) {
        SCOPED_TRACE(std::string(EngineKindName(kind)));
        KitFixture k;
        ASSERT_TRUE(k.LoadAndSelect(kFirstIds));
        const std::string archiveBefore = ReadFile(k.Archive());
        const std::string manifestBefore = ReadFile(k.Manifest());
        // Made before the two files below appear. A job that fixed its backup names here would run
        // into them, so the free names have to be looked for during the run.
        TrimJob job = JobWith(k, kind);
        // Someone makes backups between the choice and the run.
        WriteFile(k.Kit() / "Copy of updateSite.zip", "someone's archive backup");
        WriteFile(k.Kit() / "deploy" / "Copy of install.xml", "someone's manifest backup");

        const TrimJobResult result = std::move(job).Run(k.observer);
        ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
        EXPECT_EQ(result.archiveBackup, (k.Kit() / "Copy of Copy of updateSite.zip").string());
        EXPECT_EQ(result.manifestBackup, (k.Kit() / "deploy" / "Copy of Copy of install.xml").string());
        EXPECT_EQ(ReadFile(k.Kit() / "Copy of updateSite.zip"), "someone's archive backup");
        EXPECT_EQ(ReadFile(k.Kit() / "deploy" / "Copy of install.xml"), "someone's manifest backup");
        // The backups must hold the bytes from before the run, not only have the right names.
        EXPECT_EQ(ReadFile(result.archiveBackup), archiveBefore);
        EXPECT_EQ(ReadFile(result.manifestBackup), manifestBefore);
    }
}

// Another front end that chose the same kit.
struct SecondChoice {
    SecondChoice(const KitFixture& k, const std::vector<WideString>& ids)
    {
        // Shares the fixture's temp root, so one check that it is empty also covers what this
        // session might leave behind.
        session.SetTempRoot(k.TempRoot().string());
        session.DiscoverTools();
        if (!session.LoadKit(k.Kit().string() + "/").ok() || !session.SelectFeatures(ids).ok())
            throw std::runtime_error("cannot choose the kit");
    }
    TrimJobResult Trim()
    {
        // One choice is run more than once in the tests below. Clearing the texts lets an empty
        // list prove that this attempt reported no stage.
        observer.texts.clear();
        Result<TrimJob> job = session.MakeJob();
        if (!job)
            throw std::runtime_error(job.message());
        TrimJobResult result = std::move(job).value().Run(observer);
        session.Adopt(result);
        return result;
    }

    TrimSession session;
    RecordingObserver observer;
};

// The stage texts of a complete run of an engine, in order.
std::vector<std::string> StagesOf(EngineKind kind)
{
    // Runs a whole trim on a kit of its own and returns what was reported. The tables below take
    // their stages from here, so a stage added to an engine is covered without a list to update.
    KitFixture k;
    if (!k.LoadAndSelect(kFirstIds))
        throw std::runtime_error("cannot load the kit");
    RecordingObserver observer;
    const TrimJobResult result = JobWith(k, kind).Run(observer);
    if (result.status != JobStatus::Completed)
        throw std::runtime_error(result.outcome.message());
    return observer.texts;
}

// What the completed runs removed is gone from both the manifest and the
// archive, and nothing else is.
void ExpectManifestAndArchiveAgree(const KitFixture& k, const std::vector<std::string>& namesBefore,
                                   const std::vector<std::vector<WideString>>& removedSelections)
{
    // The selections are planned together as one choice, so two runs in a row must end where a
    // single run with all the ids would.
    std::vector<WideString> all;
    for (const std::vector<WideString>& ids : removedSelections)
        all.insert(all.end(), ids.begin(), ids.end());
    // Planned against a fresh copy of the original kit, the selections delete these.
    KitFixture original;
    // A fatal assertion here ends only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(original.LoadAndSelect({}));
    Result<TrimPlan> planned = PlanTrim(*original.session.CurrentKit(), all);
    ASSERT_TRUE(planned.ok()) << planned.message();
    const TrimPlan& plan = *planned;
    EXPECT_EQ(ArchiveNames(k.Archive()), Without(namesBefore, plan.entries));
    // Each run removes the first element of each of its ids.
    std::vector<std::pair<std::string, std::string>> expectedElements;
    // Elements without an id or a name stay in the list as empty texts, so the comparison also
    // notices if one of them disappears.
    for (const FeatureRecipe& feature : kFeatures)
        expectedElements.emplace_back(feature.id.value_or(""), feature.name.value_or(""));
    // Only one element goes for each id: if two share an id, the later one must still be in the
    // manifest. Each id has to match an element that is still in the list, as erase must not be
    // given the end.
    for (const std::vector<WideString>& ids : removedSelections)
        for (const WideString& id : ids)
            expectedElements.erase(
                std::find_if(expectedElements.begin(), expectedElements.end(),
                             [&](const auto& element) { return element.first == WideToNarrow(id); }));
    // Compares the order as well, so elements that stay must keep their places.
    EXPECT_EQ(InstallFeaturesOf(k.Manifest()), expectedElements);
}

TEST(TrimJob, TwoRunsOnOneKitNeverLeaveManifestAndArchiveDisagreeing)
{
    // Tries each engine with both orders of the two choices, and holds the first run once at each
    // of its stages.
    for (const EngineKind kind : kEngines) {
        const std::vector<std::string> stages = StagesOf(kind);
        for (const bool firstIsFirstIds : {true, false}) {
            const std::vector<WideString>& firstIds = firstIsFirstIds ? kFirstIds : kSecondIds;
            const std::vector<WideString>& secondIds = firstIsFirstIds ? kSecondIds : kFirstIds;
            for (const std::string& stage : stages) {
                SCOPED_TRACE(std::string(EngineKindName(kind)) + ", first run removes " +
                             WideToNarrow(firstIds.front()) + ", held at " + stage);
                KitFixture k;
                const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());
                const std::string archiveBefore = ReadFile(k.Archive());
                ASSERT_TRUE(k.LoadAndSelect(firstIds));
                // One second run chose the kit before the first started, one while it runs.
                SecondChoice early(k, secondIds);

                // Stops the first run when it reports this stage. Everything up to Release()
                // therefore happens at a known point and does not depend on timing.
                HoldingObserver holding(stage);
                TrimJob first = JobWith(k, kind);
                TrimJobResult firstResult;
                // The thread writes firstResult and holding is used from both threads; the result
                // may be read only after join().
                std::thread running([&] { firstResult = std::move(first).Run(holding); });
                holding.WaitUntilHeld();

                // Loads and selects while the first run holds the lock, so it may see the kit half
                // changed. Whether it did decides what its own run is expected to do later.
                SecondChoice midway(k, secondIds);
                for (SecondChoice* second : {&early, &midway}) {
                    // Both are refused at whatever stage the first run is held, the last one
                    // included, so the lock has to cover the run from its first status text to its
                    // last.
                    const TrimJobResult refused = second->Trim();
                    EXPECT_EQ(refused.status, JobStatus::KitBusy) << refused.outcome.message();
                    EXPECT_EQ(refused.outcome.message(), kKitBusyMessage);
                    EXPECT_TRUE(second->observer.texts.empty());
                }
                // Must come before join(), which would otherwise wait for a run that is still
                // held.
                holding.Release();
                running.join();
                ASSERT_EQ(firstResult.status, JobStatus::Completed) << firstResult.outcome.message();

                // The early one chose a kit that is no more: refused, not undoing
                // the first run. So is the one that chose it midway, unless both
                // files were already in their final state when it read them.
                const bool readFinalKit = std::find(stages.begin(), stages.end(), stage) >
                                          std::find(stages.begin(), stages.end(), std::string(kModifyingStatus));
                // The same choice that was refused as KitBusy is now refused as KitChanged: the
                // lock is free, but the files are not the ones it was made from.
                const TrimJobResult earlyResult = early.Trim();
                EXPECT_EQ(earlyResult.status, JobStatus::KitChanged) << earlyResult.outcome.message();
                EXPECT_TRUE(early.observer.texts.empty());
                EXPECT_EQ(ReadFile(firstResult.archiveBackup), archiveBefore);
                const TrimJobResult midwayResult = midway.Trim();
                if (!readFinalKit) {
                    EXPECT_EQ(midwayResult.status, JobStatus::KitChanged) << midwayResult.outcome.message();
                    // The refused run must have changed nothing, so at this point only the first
                    // choice is gone from the kit.
                    ExpectManifestAndArchiveAgree(k, namesBefore, {firstIds});
                    // Chosen again, the second run removes its part of what is left.
                    SecondChoice again(k, secondIds);
                    const TrimJobResult againResult = again.Trim();
                    ASSERT_EQ(againResult.status, JobStatus::Completed) << againResult.outcome.message();
                    // "Copy of updateSite.zip" is already the first run's backup, so the second
                    // run has to take the next name.
                    EXPECT_EQ(againResult.archiveBackup, (k.Kit() / "Copy of Copy of updateSite.zip").string());
                } else {
                    ASSERT_EQ(midwayResult.status, JobStatus::Completed) << midwayResult.outcome.message();
                    EXPECT_EQ(midwayResult.archiveBackup, (k.Kit() / "Copy of Copy of updateSite.zip").string());
                }
                // Checked again because a run has completed since the last time, and it must not
                // have written over the first backup.
                EXPECT_EQ(ReadFile(firstResult.archiveBackup), archiveBefore);
                ExpectManifestAndArchiveAgree(k, namesBefore, {firstIds, secondIds});
                EXPECT_TRUE(TempRootEmpty(k));
            }
        }
    }
}

// Stages inside which an engine asks the observer whether to stop (and does).
bool StopsInside(EngineKind kind, const std::string& stage)
{
    // The job itself asks between stages; this names the one place where an engine also asks
    // during its work. An engine that begins to ask elsewhere needs a change here, or the expected
    // "Cancelled before" text will not match.
    return kind == EngineKind::Direct && stage == kWritingStatus;
}

bool IsEngineStage(const std::string& stage)
{
    // Names the job's own four stages, so that a new engine stage counts as one by itself. A new
    // stage of the job has to be added here, or the failure cases would wait for an engine failure
    // that cannot happen.
    return stage != kDeterminingStatus && stage != kCopyingStatus && stage != kModifyingStatus &&
           stage != kCompleteStatus;
}

// Asks to stop before the stage with this text.
class StoppingObserver : public RecordingObserver {
public:
    explicit StoppingObserver(std::string stopBefore) : m_stopBefore(std::move(stopBefore)) {}
    bool CancelRequested() override
    {
        // The job asks before it reports a stage: the next one is the one after the last recorded.
        const std::size_t next = texts.size();
        // With two texts recorded, order[2] is the next stage. That answer is already true while
        // the second stage is still at work, so an engine that asks during it stops there. When
        // order is empty or used up, the answer is no.
        return next < order.size() && order[next] == m_stopBefore;
    }
    // Has to be filled in before the run; until then the observer never asks to stop.
    std::vector<std::string> order; // the stages of a complete run

private:
    std::string m_stopBefore;
};

TEST(TrimJob, AFailureOrAStopAtAnyStagePutsTheKitBackExactly)
{
    for (const EngineKind kind : kEngines) {
        const std::vector<std::string> stages = StagesOf(kind);
        // The last stage is left out: with six stages, index goes from 0 to 4.
        for (std::size_t index = 0; index + 1 < stages.size(); ++index) {
            const std::string& stage = stages[index];
            struct Way {
                const char* what;
                std::optional<FailingEngine::When> failing; // none: a stop asked for before the stage
            };
            const Way ways[] = {
                {"stopped before it", std::nullopt},
                {"failing before its work", FailingEngine::When::BeforeWork},
                {"failing after its work", FailingEngine::When::AfterWork},
            };
            for (const Way& way : ways) {
                // The job's own stages have no engine work to fail in.
                if (way.failing && !IsEngineStage(stage))
                    continue;
                SCOPED_TRACE(std::string(EngineKindName(kind)) + ", " + stage + ", " + way.what);
                KitFixture k;
                ASSERT_TRUE(k.LoadAndSelect(kFirstIds));
                // Taken before the run and compared at the end, so a leftover backup or a changed
                // file in the kit counts as a failure to put it back.
                const TreeSnapshot before = SnapshotTree(k.Kit());
                // An engine that is to fail gets an empty text here, which matches no stage, so
                // the run is not stopped before it reaches the failure.
                StoppingObserver observer(way.failing ? std::string() : stage);
                observer.order = stages;
                // JobWith calls this before it returns, so capturing the loop's variables by
                // reference is sound. For a stop the engine is passed through unwrapped.
                TrimJob job = JobWith(k, kind, [&](std::unique_ptr<ArchiveEngine> inner) {
                    return way.failing ? std::make_unique<FailingEngine>(std::move(inner), stage, *way.failing)
                                       : std::move(inner);
                });
                const TrimJobResult result = std::move(job).Run(observer);

                // The stages before this one: for index 2, those at 0 and 1.
                const std::vector<std::string> reached(stages.begin(), stages.begin() + static_cast<long>(index));
                // The stop is meant for this stage, but the engine notices it during the previous
                // one, so the message says "during" and names that stage. The check of index comes
                // first because stage 0 has none before it.
                if (!way.failing && index > 0 && StopsInside(kind, stages[index - 1])) {
                    // Asked inside the stage before, the engine stops there.
                    EXPECT_EQ(result.status, JobStatus::Cancelled);
                    EXPECT_EQ(result.outcome.message(),
                              "Cancelled during \"" + stages[index - 1] + "\".\n\n" + std::string(kKitLeftAsItWas));
                    EXPECT_EQ(observer.texts, reached);
                } else if (!way.failing) {
                    // Here the job notices the stop between two stages, so the message names the
                    // stage that was not begun, and that stage is not among the texts.
                    EXPECT_EQ(result.status, JobStatus::Cancelled);
                    EXPECT_EQ(result.outcome.message(),
                              "Cancelled before \"" + stage + "\".\n\n" + std::string(kKitLeftAsItWas));
                    EXPECT_EQ(observer.texts, reached);
                } else {
                    EXPECT_EQ(result.status, JobStatus::Failed);
                    EXPECT_EQ(result.outcome.message(), "Failed at \"" + stage + "\":\n" +
                                                            std::string(kInjectedFailure) + "\n\n" +
                                                            std::string(kKitLeftAsItWas));
                    // A failing stage has already been reported when its engine work fails, so one
                    // more text is expected than for a stop, even when the failure comes before
                    // the work.
                    std::vector<std::string> expected = reached;
                    expected.push_back(stage);
                    EXPECT_EQ(observer.texts, expected);
                }
                // A run that did not complete must not report a backup or an edited manifest,
                // since a caller could take either for a finished change.
                EXPECT_TRUE(result.archiveBackup.empty());
                EXPECT_FALSE(result.editedManifest);
                EXPECT_EQ(SnapshotTree(k.Kit()), before);
                EXPECT_TRUE(TempRootEmpty(k));
                // Looks at the manifest held in memory by the session, which the failed or stopped
                // run must not have edited either. The same session could otherwise go on with
                // features missing that the file still has.
                EXPECT_EQ(InstallFeaturesOf(k.session.CurrentKit()->Document()).size(), kFeatures.size());
            }
        }
    }
}

} // namespace
} // namespace vorlane::test
