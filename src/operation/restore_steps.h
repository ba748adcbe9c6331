#pragma once

#include "engine/stage_observer.h"
#include "operation/job_status.h"
#include "operation/restore_plan.h"
#include "sys/status.h"

#include <functional>
#include <string>
#include <string_view>

namespace vorlane {

// Called before each step of a restore with the step's description; a
// failure makes that step fail, as a failing system call would. Tests use it
// to stop a restore at every step in turn.
using RestoreStepCheck = std::function<Status(std::string_view step)>;

struct RestoreOutcome {
    Status status = Status::Ok();
    KitLeft left;           // after a failure: whether the kit was put back
    std::string warning;    // after a success: what was left to clean up, if anything
    bool cancelled = false; // the observer asked to stop; what was done was put back
};

// Carries out a plan of PlanRestore, made under the same kit lock that is
// still held. Each step is one rename: the backups become the current files
// by exchange, the run's files are set aside, and removing the run's record
// completes the restore; only then do the set-aside files go, and the
// journal last. A failure before that point puts back everything done before
// it; one after it is a warning, and the next command removes what is left; a crash leaves whole files at every name,
// and the next restore goes on from where this one stopped. The observer is
// told each step (the texts of operation_texts.h) and asked before it whether
// to stop.
[[nodiscard]] RestoreOutcome CarryOutRestore(const RestorePlan& plan, StageObserver& observer,
                                             const RestoreStepCheck& check = {});

} // namespace vorlane
