#pragma once

#include "manifest/kit.h"
#include "plan/archive_selection.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <vector>

namespace vorlane {

// What a removal run would do to a kit, worked out without changing it.
struct PlannedRemoval {
    std::vector<WideString> features;  // installfeature ids whose first element leaves the manifest
    std::vector<WideString> prefixes;  // deletion prefixes, in the order they are found
    std::vector<NarrowString> entries; // archive files the run deletes, sorted
    std::uint64_t bytes = 0;           // their total uncompressed size
    NarrowString archiveBackup;        // where the run keeps the previous archive, by the names free now
    NarrowString manifestBackup;       // and the previous manifest
};

// The paths that a run started now would give the backups of the kit's
// archive and manifest: "Copy of " in front of the name until the name is
// free. A forecast for showing; the run takes its names itself, and says which.
void PlanBackupPaths(const Kit& kit, PlannedRemoval& plan);
void PlanBackupPaths(const NarrowString& archive, const NarrowString& manifest, PlannedRemoval& plan);

// Plans the removal of the selected installfeatures and reads the archive's
// directory (without expanding it) to list the files that the deletion
// prefixes select, by the same rule as the deletion in the work folder, and
// the backup names (PlanBackupPaths).
Status PlanRemoval(const Kit& kit, const std::vector<WideString>& selectedIds, PlannedRemoval& plan);

} // namespace vorlane
