#pragma once

#include "manifest/kit.h"
#include "plan/directory_selection.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <vector>

namespace vorlane {

// What a trim would do to a kit, worked out without changing it.
struct TrimPlan {
    std::vector<WideString> features;  // installfeature ids whose first element leaves the manifest
    std::vector<WideString> prefixes;  // deletion prefixes, in the order they are found
    std::vector<NarrowString> entries; // archive files the run deletes, sorted
    std::uint64_t bytes = 0;           // their total uncompressed size
    NarrowString archiveBackup;        // where the run keeps the previous archive, by the names free now
    NarrowString manifestBackup;       // and the previous manifest
};

// Plans the trim of the selected installfeatures and reads the archive's
// directory (without expanding it) to list the files that the deletion
// prefixes select, by the same rule as the deletion in the work folder. The
// backup names are those that a run started now would take ("Copy of " in
// front of the name until the name is free): a forecast for showing; the run
// takes its names itself, and says which.
Result<TrimPlan> PlanTrim(const Kit& kit, const std::vector<WideString>& selectedIds);
// The same from the kit's archive as it was opened and read (OpenRunArchive).
Result<TrimPlan> PlanTrim(const Kit& kit, const std::vector<WideString>& selectedIds, const RunArchive& archive);

// Sets the plan's backup names, the forecast of PlanTrim, for this archive and manifest.
void PlanBackupPaths(const NarrowString& archive, const NarrowString& manifest, TrimPlan& plan);

} // namespace vorlane
