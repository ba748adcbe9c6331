#pragma once

#include "manifest/kit_fingerprint.h"
#include "operation/job_status.h"
#include "operation/kit_lock.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <optional>
#include <string>
#include <string_view>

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

// What every run says when it was cancelled: Cancelled before "stage".
// (when: kBeforeStage or kDuringStage).
std::string CancelledText(std::string_view when, std::string_view stage);

} // namespace vorlane
