/*
 * Works out what a removal would do by reading alone: the selected ids become deletion prefixes,
 * the prefixes pick archive entries, and both kit files get a forecast backup path.
 */
#include "operation/plan_listing.h"

#include "engine/backup_names.h"
#include "plan/archive_selection.h"
#include "plan/planning.h"
#include "sys/file_ops.h"

#include <algorithm>

namespace vorlane {

void PlanBackupPaths(const Kit& kit, PlannedRemoval& plan) { PlanBackupPaths(kit.ZipPath(), kit.ManifestPath(), plan); }

void PlanBackupPaths(const NarrowString& archive, const NarrowString& manifest, PlannedRemoval& plan)
{
    const NarrowString archiveFolder = FolderOf(archive);
    const NarrowString manifestFolder = FolderOf(manifest);
    // The folder is a leading part of the path, so what follows it is the bare file name.
    plan.archiveBackup = FreeBackupPath(archiveFolder, archive.substr(archiveFolder.size()));
    plan.manifestBackup = FreeBackupPath(manifestFolder, manifest.substr(manifestFolder.size()));
}

Status PlanRemoval(const Kit& kit, const std::vector<WideString>& selectedIds, PlannedRemoval& plan)
{
    plan = PlannedRemoval{};
    plan.features = selectedIds;
    plan.prefixes = PlanDeletePrefixes(kit.AllFeatures(), selectedIds);
    PlanBackupPaths(kit, plan);
    Result<ArchiveSelection> selection = SelectArchiveEntries(kit.ZipPath(), plan.prefixes);
    // On failure the plan keeps its features, prefixes and backup paths, but entries and bytes
    // stay empty.
    if (!selection)
        return selection.status();
    plan.entries = std::move(selection->entries);
    plan.bytes = selection->bytes;
    return Status::Ok();
}

} // namespace vorlane
