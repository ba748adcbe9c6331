#pragma once

#include "operation/run_record.h"
#include "sys/file_identity.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <vector>

namespace vorlane {

// Where one of the two files of the run being undone stands. A restore that
// was stopped halfway leaves some files put back already; it goes on from
// there.
enum class PutBack {
    Pending, // the current file is what the run left, the backup what it kept
    Swapped, // the backup is current, the run's file holds the backup name
    Done,    // the backup is current, the backup name is free
};

// One file of the pair to put back.
struct RestoredFile {
    NarrowString currentPath; // updateSite.zip or deploy/install.xml
    NarrowString backupPath;  // its backup of the run being undone
    PutBack state = PutBack::Pending;
};

// What a restore of the kit's most recent removal will do.
struct RestorePlan {
    NarrowString kitFolder;  // absolute, with a trailing separator
    NarrowString recordPath; // the run's record, removed last
    RunRecord record;
    RestoredFile archive;
    RestoredFile manifest;
    std::vector<NarrowString> backupsLeft; // backups of earlier runs, which stay
    // What the kit's folders and the plan's files were just before they
    // were read (RestoreIdentities): while they are the same, so is the plan.
    std::vector<FileIdentity> identities;
};

// The identities of the kit folder, its deploy folder, the plan's record and
// its four files (a missing one is all zero), in that order.
std::vector<FileIdentity> RestoreIdentities(const RestorePlan& plan);

// The backups (archive and manifest) and run records in a kit, newest first.
[[nodiscard]] std::vector<NarrowString> KitBackups(const NarrowString& kitFolder);

// Why no restore plan was made: the front ends tell these apart.
enum class NoRestorePlan {
    NothingToRestore, // the kit has no backups and no run records
    Refused,          // the backups or the kit do not allow it
    CannotLook,       // a folder or a file of the kit cannot be listed or read
};
struct RestorePlanning {
    Result<RestorePlan> plan;
    NoRestorePlan why = NoRestorePlan::Refused; // when there is no plan
};

// Works out the restore of the most recent removal, changing nothing: its
// record, the two backups it names, and the check, by content, that they and
// the current files are what that run kept and left. Refused, with the reason
// to show, when there is nothing to restore, a newer backup has no record,
// a backup is missing or not the one the run kept, or a current file has
// changed since the run.
RestorePlanning TryPlanRestore(const NarrowString& kitFolder);
// The plan alone.
Result<RestorePlan> PlanRestore(const NarrowString& kitFolder);

} // namespace vorlane
