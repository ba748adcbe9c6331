#pragma once

#include "operation/restore_plan.h"
#include "operation/restore_steps.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane {

enum class RestoreStatus {
    Restored,
    Failed,  // a step failed; the kit was put back
    KitBusy, // a trim or another restore holds the kit; nothing was done
    Refused, // nothing to restore, or the backups or the kit do not allow it; nothing was done
    Changed, // the kit is not what the confirmed plan described; nothing was done
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Failed;
    Status outcome = Status::Ok(); // the message of every status but Restored
    std::string warning;           // after Restored: what was left to clean up
    RestorePlan plan;              // what was done (Restored), or found
};

// The whole restore of a kit's most recent removal under the kit lock that
// trims take: plans again under the lock and, when the plan is still the one
// the user confirmed (made earlier, without the lock), carries it out.
[[nodiscard]] RestoreResult RestoreKit(const NarrowString& kitFolder, const RestorePlan& confirmed,
                                       const RestoreStepCheck& check = {});

} // namespace vorlane
