// Real removal runs undone by restores, with every engine: the kit comes back
// byte for byte, and the kit lock keeps restores and runs apart.

#include "holding_observer.h"
#include "kit_fixture.h"
#include "trim_fixture.h"

#include "operation/kit_journal.h"
#include "operation/kit_lock.h"
#include "operation/restore_job.h"
#include "operation/restore_plan.h"
#include "operation/trim_job.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The first ids are the removal that kExpectedDeleted describes; the second set is still in the
// kit afterwards, so a second run has something to remove.
const std::vector<WideString> kFirstIds = {u"Opt.Editor", u"Opt.Tools"};
const std::vector<WideString> kSecondIds = {u"Opt.Other"};

std::string KitFolder(const KitFixture& k) { return k.Kit().string() + "/"; }

// A removal of ids from the kit as it is now, with the fixture's engine.
::testing::AssertionResult TrimNow(KitFixture& k, const std::vector<WideString>& ids)
{
    // The kit is loaded afresh for each run, since an earlier run or restore has changed its
    // files.
    if (auto loaded = k.LoadAndSelect(ids); !loaded)
        return loaded;
    RecordingObserver observer;
    const TrimJobResult result = k.Trim(observer);
    if (result.status != JobStatus::Completed)
        return ::testing::AssertionFailure() << result.outcome.message();
    return ::testing::AssertionSuccess();
}

// Plans from the kit as it stands and restores at once, so each call undoes the most recent run. A
// failed plan is reported as Refused, which lets callers compare one status for both steps.
RestoreResult RestoreNow(const KitFixture& k, StageObserver& observer, const RestoreStepCheck& check = {})
{
    Result<RestorePlan> plan = PlanRestore(KitFolder(k));
    if (!plan) {
        RestoreResult refused;
        refused.status = JobStatus::Refused;
        refused.outcome = plan.status();
        return refused;
    }
    return RestoreKit(KitFolder(k), *plan, observer, check);
}

RestoreResult RestoreNow(const KitFixture& k, const RestoreStepCheck& check = {})
{
    SilentObserver observer;
    return RestoreNow(k, observer, check);
}

class RestoreAfterTrim : public testing::TestWithParam<EngineKind> {
protected:
    // The KitFixture constructor has chosen the tools engine; SetUp runs after it and puts the
    // parameter's engine in its place.
    void SetUp() override { k.session.SetEngine(GetParam()); }

    KitFixture k;
};

TEST_P(RestoreAfterTrim, TwoRunsAndTwoRestoresGiveTheKitBackByteForByte)
{
    const TreeSnapshot original = SnapshotTree(k.Kit());
    ASSERT_TRUE(TrimNow(k, kFirstIds));
    const TreeSnapshot afterFirst = SnapshotTree(k.Kit());
    ASSERT_TRUE(TrimNow(k, kSecondIds));

    Result<RestorePlan> plan = PlanRestore(KitFolder(k));
    ASSERT_TRUE(plan) << plan.message();
    // The plan covers the last run alone: one removed feature, although three have gone from the
    // kit by now.
    ASSERT_EQ(plan->record.removed.size(), 1u);
    EXPECT_EQ(plan->record.removed[0].id, u"Opt.Other");
    EXPECT_EQ(plan->record.removed[0].displayName, u"Other");

    const RestoreResult second = RestoreNow(k);
    ASSERT_EQ(second.status, JobStatus::Completed) << second.outcome.message();
    EXPECT_EQ(SnapshotTree(k.Kit()), afterFirst);
    // Runs are undone newest first, so the original comes back with the second restore and not
    // before.
    const RestoreResult first = RestoreNow(k);
    ASSERT_EQ(first.status, JobStatus::Completed) << first.outcome.message();
    EXPECT_EQ(SnapshotTree(k.Kit()), original);
    EXPECT_TRUE(KitBackups(KitFolder(k)).empty());
}

TEST_P(RestoreAfterTrim, ACancelBeforeAnyStepLeavesTheTrimmedKitByteForByte)
{
    const TreeSnapshot original = SnapshotTree(k.Kit());
    ASSERT_TRUE(TrimNow(k, kFirstIds));
    const TreeSnapshot afterRun = SnapshotTree(k.Kit());
    std::size_t steps = 0;
    // Round n lets n steps pass and cancels before the next one. A cancelled restore leaves the
    // kit as it was, so one removal serves every round; with 8 there is no step left to cancel and
    // the restore completes.
    for (;; ++steps) {
        CancellingObserver cancelling(steps);
        const RestoreResult result = RestoreNow(k, cancelling);
        if (result.status == JobStatus::Completed)
            break;
        ASSERT_EQ(result.status, JobStatus::Cancelled) << result.outcome.message();
        ASSERT_EQ(cancelling.steps.size(), steps);
        EXPECT_EQ(SnapshotTree(k.Kit()), afterRun) << "cancelled before step " << steps;
    }
    EXPECT_EQ(steps, 8u); // the journal, two folders, two exchanges, two set-asides, the record
    EXPECT_EQ(SnapshotTree(k.Kit()), original);
}

TEST_P(RestoreAfterTrim, ARestoreWhileARunHoldsTheKitIsRefused)
{
    ASSERT_TRUE(TrimNow(k, kFirstIds));
    const TreeSnapshot afterRun = SnapshotTree(k.Kit());
    // Planned before the run starts, so that the refusal below comes from the lock and not from
    // planning.
    Result<RestorePlan> plan = PlanRestore(KitFolder(k));
    ASSERT_TRUE(plan) << plan.message();

    ASSERT_TRUE(k.LoadAndSelect(kSecondIds));
    HoldingObserver held{std::string(kDeterminingStatus)};
    std::thread run([&] { EXPECT_EQ(k.Trim(held).status, JobStatus::Completed); });
    // Without this wait the restore could start before the run has taken the lock.
    held.WaitUntilHeld();
    SilentObserver observer;
    const RestoreResult refused = RestoreKit(KitFolder(k), *plan, observer);
    // The checks up to the join are EXPECT on purpose: an ASSERT would leave the test with the
    // thread still joinable, which ends the program.
    EXPECT_EQ(refused.status, JobStatus::KitBusy);
    EXPECT_NE(refused.outcome.message().find(kKitBusyMessage), std::string::npos) << refused.outcome.message();
    EXPECT_EQ(SnapshotTree(k.Kit()), afterRun);
    held.Release();
    run.join();
}

TEST_P(RestoreAfterTrim, OfTwoRestoresAtOnceOneIsRefused)
{
    const TreeSnapshot original = SnapshotTree(k.Kit());
    ASSERT_TRUE(TrimNow(k, kFirstIds));
    const TreeSnapshot afterRun = SnapshotTree(k.Kit());

    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    std::future<RestoreResult> holding = std::async(std::launch::async, [&] {
        return RestoreNow(k, [&](std::string_view) {
            // The check is called before each later step too, but a promise can be set once, so
            // just the first call signals and waits.
            if (std::exchange(first, false)) {
                reached.set_value();
                released.wait();
            }
            return Status::Ok();
        });
    });
    // From here on the first restore holds the lock and has written its journal, but has not
    // replaced a file.
    reached.get_future().wait();
    const RestoreResult other = RestoreNow(k);
    EXPECT_EQ(other.status, JobStatus::KitBusy) << other.outcome.message();
    // The running restore's journal is there, and nothing else has changed.
    TreeSnapshot during = SnapshotTree(k.Kit());
    EXPECT_EQ(during.erase(std::string(kJournalName)), 1u);
    EXPECT_EQ(during, afterRun);
    // Must come before get, or the first restore would wait for the release and the test for the
    // restore.
    release.set_value();
    const RestoreResult done = holding.get();
    EXPECT_EQ(done.status, JobStatus::Completed) << done.outcome.message();
    EXPECT_EQ(SnapshotTree(k.Kit()), original);
}

// Each test runs once per engine. The engine's name becomes part of the test name, so it has to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, RestoreAfterTrim, testing::Values(EngineKind::Tools, EngineKind::Direct),
                         [](const testing::TestParamInfo<EngineKind>& testInfo) {
                             return std::string(EngineKindName(testInfo.param));
                         });

} // namespace
} // namespace vorlane::test
