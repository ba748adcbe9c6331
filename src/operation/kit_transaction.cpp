/*
 * Takes the kit lock, then recovers what a dead run left, then compares the kit with the loaded
 * fingerprint. All three happen under one lock, so no other run that takes the lock can slip in
 * between.
 */
#include "operation/kit_transaction.h"

#include "manifest/kit.h"
#include "manifest/manifest_texts.h"
#include "operation/kit_recovery.h"
#include "operation/operation_texts.h"

namespace vorlane {

TakenKit TakeKit(const NarrowString& kitFolder, const KitFingerprint* loaded)
{
    TakenKit taken;
    Result<KitLock> lock = KitLock::TryAcquire(kitFolder);
    if (!lock) {
        taken.refusal = KitLock::Busy(lock.status()) ? JobStatus::KitBusy : JobStatus::Failed;
        taken.why = lock.status();
        return taken;
    }
    const Result<bool> needed = RecoveryNeeded(kitFolder);
    if (!needed) {
        taken.why = needed.status();
        return taken;
    }
    if (*needed) {
        // RecoverKit would not do here: it opens the folder anew, finds this lock busy and reports
        // nothing to recover.
        const Result<KitRecovery> recovered = RecoverLockedKit(kitFolder);
        if (!recovered) {
            taken.why = recovered.status();
            return taken;
        }
        if (recovered->outcome == RecoveryOutcome::CannotRecover) {
            taken.why = Status::Failure(RecoveryHeadline(*recovered));
            return taken;
        }
    }
    // Checked after the recovery, which may itself have put back another manifest or archive.
    if (loaded != nullptr)
        if (Status unchanged = CheckKitUnchanged(*loaded, kitFolder + NarrowString(kManifestName),
                                                 kitFolder + NarrowString(kArchiveName));
            !unchanged) {
            taken.refusal = unchanged.message() == kKitChangedMessage ? JobStatus::KitChanged : JobStatus::Failed;
            taken.why = unchanged;
            return taken;
        }
    // Only success hands the lock over; an earlier return releases it with the local.
    taken.lock = std::move(lock).value();
    return taken;
}

std::string CancelledText(std::string_view when, std::string_view stage)
{
    // kStageOpens brings the blank after when.
    return std::string(kCancelled) + std::string(when) + std::string(kStageOpens) + std::string(stage) +
           std::string(kCancelledEnd);
}

} // namespace vorlane
