#include "operation/kit_transaction.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "manifest/manifest_texts.h"
#include "operation/kit_recovery.h"

namespace vorlane {

TakenKit TakeKit(const NarrowString& kitFolder, const KitFingerprint* loaded)
{
    TakenKit taken;
    Result<KitLock> lock = KitLock::TryAcquire(kitFolder);
    if (!lock) {
        taken.refusal = JobStatus::KitBusy;
        taken.why = lock.status();
        return taken;
    }
    if (Result<std::string> recovered = RecoverLockedKit(kitFolder); !recovered) {
        taken.why = recovered.status();
        return taken;
    }
    if (loaded != nullptr)
        if (Status unchanged = CheckKitUnchanged(*loaded, kitFolder + NarrowString(kManifestName),
                                                 kitFolder + NarrowString(kArchiveName));
            !unchanged) {
            taken.refusal = unchanged.message() == kKitChangedMessage ? JobStatus::KitChanged : JobStatus::Failed;
            taken.why = unchanged;
            return taken;
        }
    taken.lock = std::move(lock).value();
    return taken;
}

std::string UndoFromJournal(const NarrowString& kitFolder, KitJournal& journal)
{
    if (const RollBackResult back = RollBack(kitFolder, journal.Plan()); !back.status)
        return "The kit could not be put back completely: " + back.status.message() +
               "\nThe next command that opens the kit puts it back.";
    if (const StepResult removed = journal.Remove(); !removed)
        return "The kit was put back, but its journal could not be removed: " + removed.message() +
               "\nThe next command that opens the kit removes it.";
    return std::string(kKitLeftAsItWas);
}

} // namespace vorlane
