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
        result.status = KitLock::Busy(lock.status()) ? JobStatus::KitBusy : JobStatus::Failed;
        result.outcome = Status::Failure(lock.message() + "\n" + std::string(kNothingChanged));
        return result;
    }
    // The front end recovered the kit when it looked at it; a run that died
    // since is recovered here.
    const Result<bool> needed = RecoveryNeeded(kitFolder);
    const Result<KitRecovery> recovered =
        needed && *needed ? RecoverLockedKit(kitFolder) : Result<KitRecovery>(KitRecovery{});
    if (!needed || !recovered) {
        result.status = JobStatus::Failed;
        result.outcome = !needed ? needed.status() : recovered.status();
        return result;
    }
    if (recovered->outcome == RecoveryOutcome::CannotRecover) {
        result.status = JobStatus::Failed;
        result.outcome = Status::Failure(RecoveryHeadline(*recovered));
        return result;
    }
    // Planned again (hashing both archives) only when a file or a folder of
    // the plan is not what it was when the confirmed plan was made.
    if (!confirmed.identities.empty() && RestoreIdentities(confirmed) == confirmed.identities) {
        result.plan = confirmed;
    } else {
        RestorePlanning planning = TryPlanRestore(kitFolder);
        if (!planning.plan) {
            result.status = planning.why == NoRestorePlan::CannotLook ? JobStatus::Failed : JobStatus::Refused;
            result.nothingToRestore = planning.why == NoRestorePlan::NothingToRestore;
            result.outcome = planning.plan.status();
            return result;
        }
        result.plan = std::move(planning.plan).value();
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
    result.left = std::move(outcome.left);
    result.warning = std::move(outcome.warning);
    return result;
}

} // namespace vorlane
