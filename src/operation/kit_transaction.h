#pragma once

#include "manifest/kit_fingerprint.h"
#include "operation/job_status.h"
#include "operation/kit_journal.h"
#include "operation/kit_lock.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <optional>
#include <string>

namespace vorlane {

// The kit taken for a run: its lock, held to the run's end, once a run that
// died in it was finished or undone and (with a fingerprint) the kit was
// found to be the one that was loaded. Without the lock, why not.
struct TakenKit {
    std::optional<KitLock> lock;
    JobStatus refusal = JobStatus::Failed; // KitBusy, KitChanged or Failed
    Status why = Status::Ok();
};
TakenKit TakeKit(const NarrowString& kitFolder, const KitFingerprint* loaded = nullptr);

// Puts the kit back from the journal of a run that stopped and removes the
// journal; the text that says how that went, for the run's message.
std::string UndoFromJournal(const NarrowString& kitFolder, KitJournal& journal);

} // namespace vorlane
