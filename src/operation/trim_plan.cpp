#include "operation/trim_plan.h"

#include "engine/backup_names.h"
#include "plan/archive_selection.h"
#include "plan/planning.h"
#include "sys/file_ops.h"

namespace vorlane {

namespace {

NarrowString FreeBackupPathOf(const NarrowString& path)
{
    const NarrowString folder = FolderOf(path);
    return FreeBackupPath(folder, path.substr(folder.size()));
}

} // namespace

Result<TrimPlan> PlanTrim(const Kit& kit, const std::vector<WideString>& selectedIds)
{
    const Result<RunArchive> archive = OpenRunArchive(kit.ZipPath());
    if (!archive)
        return archive.status();
    return PlanTrim(kit, selectedIds, *archive);
}

Result<TrimPlan> PlanTrim(const Kit& kit, const std::vector<WideString>& selectedIds, const RunArchive& archive)
{
    if (!archive.directory)
        return archive.unread;
    TrimPlan plan;
    plan.features = selectedIds;
    plan.prefixes = PlanDeletePrefixes(kit.AllFeatures(), selectedIds);
    PlanBackupPaths(kit.ZipPath(), kit.ManifestPath(), plan);
    ArchiveSelection selection = SelectEntries(*archive.directory, plan.prefixes);
    plan.entries = std::move(selection.entries);
    plan.bytes = selection.bytes;
    return plan;
}

void PlanBackupPaths(const NarrowString& archive, const NarrowString& manifest, TrimPlan& plan)
{
    plan.archiveBackup = FreeBackupPathOf(archive);
    plan.manifestBackup = FreeBackupPathOf(manifest);
}

} // namespace vorlane
