#include "operation/restore_job.h"

#include "engine/engine_texts.h"
#include "operation/kit_lock.h"
#include "operation/kit_recovery.h"

namespace vorlane {
namespace {

bool SamePlan(const RestorePlan& a, const RestorePlan& b)
{
    auto same = [](const RestoredFile& x, const RestoredFile& y) {
        return x.currentPath == y.currentPath && x.backupPath == y.backupPath && x.state == y.state;
    };
    return a.recordPath == b.recordPath && a.record == b.record && same(a.archive, b.archive) &&
           same(a.manifest, b.manifest);
}

} // namespace

RestoreResult RestoreKit(const NarrowString& kitFolder, const RestorePlan& confirmed, StageObserver& observer,
                         const RestoreStepCheck& check)
{
    RestoreResult result;
    // Held to the end: no trim and no other restore changes the kit meanwhile.
    Result<KitLock> lock = KitLock::TryAcquire(kitFolder);
    if (!lock) {
        result.status = JobStatus::KitBusy;
        result.outcome = Status::Failure(lock.message() + "\n" + std::string(kNothingChanged));
        return result;
    }
    if (Result<std::string> recovered = RecoverLockedKit(kitFolder); !recovered) {
        result.status = JobStatus::Refused;
        result.outcome = recovered.status();
        return result;
    }
    // Planned again (hashing both archives) only when a file or a folder of
    // the plan is not what it was when the confirmed plan was made.
    if (!confirmed.identities.empty() && RestoreIdentities(confirmed) == confirmed.identities) {
        result.plan = confirmed;
    } else {
        Result<RestorePlan> plan = PlanRestore(kitFolder);
        if (!plan) {
            result.status = JobStatus::Refused;
            result.outcome = plan.status();
            return result;
        }
        result.plan = std::move(plan).value();
    }
    if (!SamePlan(result.plan, confirmed)) {
        result.status = JobStatus::KitChanged;
        result.outcome = Status::Failure(std::string(kRestoreStale) + "\n" + std::string(kNothingChanged));
        return result;
    }
    RestoreOutcome outcome = CarryOutRestore(result.plan, observer, check);
    if (outcome.status)
        result.status = JobStatus::Completed;
    else
        result.status = outcome.cancelled ? JobStatus::Cancelled : JobStatus::Failed;
    result.outcome = std::move(outcome.status);
    result.warning = std::move(outcome.warning);
    return result;
}

} // namespace vorlane
