#pragma once

#include "engine/stage_observer.h"
#include "operation/job_status.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

// A clean removes what earlier runs kept in a kit, its backups and run
// records, so the kit can ship; after it there is no run left to restore.

// One file a clean removes, as it was when the plan was made.
struct CleanedFile {
    NarrowString path;
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const CleanedFile&) const = default;
};

struct CleanPlan {
    NarrowString kitFolder;         // absolute, with a trailing separator
    std::vector<CleanedFile> files; // archive backups, manifest backups, run records (KitBackups)
    std::uint64_t bytesFreed =
        0; // of files no other name keeps (a backup that is a second name of the archive frees nothing)
    bool operator==(const CleanPlan&) const = default;
};

// What a clean of the kit would remove, changing nothing; no files when there
// is nothing to clean. A failure names a file that cannot be looked at.
Result<CleanPlan> PlanClean(const NarrowString& kitFolder);

struct CleanResult {
    JobStatus status = JobStatus::Failed;
    Status outcome = Status::Ok(); // the message of every status but Completed
    KitLeft left;                  // after Failed or Cancelled: whether the kit was put back
    std::string warning;           // after Completed: what was left to clean up
    CleanPlan plan;                // what was removed (Completed)
};

// The clean under the kit lock, in the kit's transaction: a journal names
// every file; each is set aside in one rename, the last one is the commit
// point, and only then do the set-aside files go. A failure (or a stop the
// observer asks for) puts every file back; a crash is finished or undone by
// the next command that opens the kit. Refused, changing nothing, when the
// kit is busy or no longer matches the plan the user confirmed.
[[nodiscard]] CleanResult CleanKit(const CleanPlan& confirmed, StageObserver& observer);

} // namespace vorlane
