#pragma once

#include "operation/job_status.h"
#include "operation/restore_plan.h"
#include "operation/restore_steps.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane {

struct RestoreResult {
    JobStatus status = JobStatus::Failed;
    Status outcome = Status::Ok(); // the message of every status but Completed
    KitLeft left;                  // after Failed or Cancelled: whether the kit was put back
    bool nothingToRestore = false; // after Refused: the kit has no backups
    std::string warning;           // after Completed: what was left to clean up
    RestorePlan plan;              // what was done (Completed), or found
};

// The whole restore of a kit's most recent removal under the kit lock that
// trims take: plans again under the lock and, when the plan is still the one
// the user confirmed (made earlier, without the lock), carries it out. The
// observer follows the steps and may stop the restore before any of them.
[[nodiscard]] RestoreResult RestoreKit(const NarrowString& kitFolder, const RestorePlan& confirmed,
                                       StageObserver& observer, const RestoreStepCheck& check = {});

} // namespace vorlane
