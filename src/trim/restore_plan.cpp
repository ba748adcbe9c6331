/*
 * Decides from the files in a kit whether its most recent removal can be undone, and changes none
 * of them. Backups and run records are found by the depth of their names, and the deepest record
 * is taken as the latest removal. PlanRestore refuses when a deeper backup exists than that record
 * names, then has StateOf compare fingerprints of the archive and the manifest with the record.
 * The resulting plan carries a state for each of the two files and the paths of the backups it
 * does not use. KitBackups does the listing alone.
 */
#include "trim/restore_plan.h"

#include "manifest/kit.h"
#include "trim/kit_files.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

namespace vorlane {
namespace {

// Ends each refusal; it holds because planning only reads the kit.
constexpr std::string_view kNothingChanged = "Nothing was changed.";

const NarrowString& ArchiveName()
{
    static const NarrowString name = WideToNarrow(kArchiveName);
    return name;
}

// kManifestName is a path relative to the kit, so its folder part gives the place of the manifest
// and its backups.
NarrowString DeployFolder(const NarrowString& kitFolder)
{
    return FolderOf(kitFolder + WideToNarrow(kManifestName));
}

// Depth of a record's name (".Copy of updateSite.zip.vorlane-run"), else 0.
std::size_t RecordDepth(std::string_view name)
{
    if (!name.starts_with('.') || !name.ends_with(kRunRecordSuffix))
        return 0;
    name.remove_prefix(1);
    name.remove_suffix(kRunRecordSuffix.size());
    // Measured against the archive's name, so a record's depth ranks on the same scale as that of
    // an archive backup.
    return BackupDepth(name, ArchiveName());
}

struct Named {
    NarrowString name;
    std::size_t depth = 0;
};

// The entries of folder whose names depthOf gives a depth, deepest first.
std::vector<Named> EntriesWithDepth(const NarrowString& folder, std::size_t (*depthOf)(std::string_view))
{
    std::vector<Named> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return found;
    // The name is copied into Named because readdir may overwrite the entry on its next call.
    while (const dirent* entry = ::readdir(dir.get()))
        if (const std::size_t depth = depthOf(entry->d_name); depth > 0)
            found.push_back({entry->d_name, depth});
    // PlanRestore takes front() as the deepest entry, so it depends on this order.
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.depth > b.depth; });
    return found;
}

std::vector<Named> ArchiveBackups(const NarrowString& kitFolder)
{
    return EntriesWithDepth(kitFolder, [](std::string_view name) { return BackupDepth(name, ArchiveName()); });
}

std::vector<Named> ManifestBackups(const NarrowString& kitFolder)
{
    return EntriesWithDepth(DeployFolder(kitFolder),
                            [](std::string_view name) { return BackupDepth(name, kManifestFileName); });
}

Status Refused(const std::string& why) { return Status::Failure(why + "\n" + std::string(kNothingChanged)); }

// Where one file of the pair stands, judged by content against the record.
Result<PutBack> StateOf(const RestoredFile& file, const FileFingerprint& before, const FileFingerprint& left,
                        std::string_view what)
{
    Result<FileFingerprint> current = FingerprintOf(file.currentPath);
    if (!current)
        return Refused("The current " + std::string(what) + " cannot be read: " + current.message());
    // With the backup gone, a current file that equals the one before the removal counts as
    // already put back.
    if (!SomethingAt(file.backupPath)) {
        if (*current == before)
            return PutBack::Done;
        return Refused("Only one of the two backups of the most recent removal is there: " + file.backupPath +
                       " is missing.");
    }
    Result<FileFingerprint> backup = FingerprintOf(file.backupPath);
    if (!backup)
        return Refused("The backup " + file.backupPath + " cannot be read: " + backup.message());
    // Tested first, so a removal that left the file unchanged (before equals left) counts as
    // Pending rather than Swapped.
    if (*backup == before && *current == left)
        return PutBack::Pending;
    // Both contents are there but under each other's names: the old file is in place and the
    // backup holds what the removal left.
    if (*backup == left && *current == before)
        return PutBack::Swapped;
    if (*backup != before)
        return Refused("The backups do not match: " + file.backupPath + " is not the " + std::string(what) +
                       " that the most recent removal kept.");
    return Refused(file.currentPath + " has changed since the most recent removal (it is not the " +
                   std::string(what) + " that the removal left), and restoring would lose that change.");
}

} // namespace

// Full paths: archives first, then manifests, then records, each group deepest first.
std::vector<NarrowString> KitBackups(const NarrowString& kitFolder)
{
    std::vector<NarrowString> paths;
    for (const Named& archive : ArchiveBackups(kitFolder))
        paths.push_back(kitFolder + archive.name);
    for (const Named& manifest : ManifestBackups(kitFolder))
        paths.push_back(DeployFolder(kitFolder) + manifest.name);
    for (const Named& record : EntriesWithDepth(kitFolder, &RecordDepth))
        paths.push_back(kitFolder + record.name);
    return paths;
}

Result<RestorePlan> PlanRestore(const NarrowString& kitFolder)
{
    const std::vector<Named> archives = ArchiveBackups(kitFolder);
    const std::vector<Named> manifests = ManifestBackups(kitFolder);
    const std::vector<Named> records = EntriesWithDepth(kitFolder, &RecordDepth);
    if (archives.empty() && manifests.empty() && records.empty())
        return Refused("This kit has no backups: there is no removal to undo.");
    if (records.empty())
        return Refused("No run record was found beside the backups of this kit, so which archive and which "
                       "manifest belong to the same removal is not known (backups made by hand, or by an older "
                       "version).");

    RestorePlan plan;
    plan.kitFolder = kitFolder;
    plan.recordPath = kitFolder + records.front().name;
    Result<RunRecord> record = ReadRunRecord(plan.recordPath);
    if (!record)
        return Refused(record.message());
    plan.record = std::move(record).value();

    const std::size_t archiveDepth = BackupDepth(plan.record.archiveBackupName, ArchiveName());
    const std::size_t manifestDepth = BackupDepth(plan.record.manifestBackupName, kManifestFileName);
    // A backup at depth 3 while the record names one at depth 2 is refused; equal or smaller
    // depths pass. An empty list passes too, since the backup may already be back in place, which
    // StateOf settles.
    if (!archives.empty() && archives.front().depth > archiveDepth)
        return Refused(kitFolder + archives.front().name +
                       " is newer than the most recent recorded removal, and no run record describes it.");
    if (!manifests.empty() && manifests.front().depth > manifestDepth)
        return Refused(DeployFolder(kitFolder) + manifests.front().name +
                       " is newer than the most recent recorded removal, and no run record describes it.");

    // Pending is a placeholder here; StateOf reads just the two paths, and both states are stored
    // once neither file is refused.
    plan.archive = {kitFolder + ArchiveName(), kitFolder + plan.record.archiveBackupName, PutBack::Pending};
    plan.manifest = {kitFolder + WideToNarrow(kManifestName),
                     DeployFolder(kitFolder) + plan.record.manifestBackupName, PutBack::Pending};
    Result<PutBack> archiveState =
        StateOf(plan.archive, plan.record.archiveBefore, plan.record.archiveLeft, "archive");
    if (!archiveState)
        return archiveState.status();
    Result<PutBack> manifestState =
        StateOf(plan.manifest, plan.record.manifestBefore, plan.record.manifestLeft, "manifest");
    if (!manifestState)
        return manifestState.status();
    plan.archive.state = *archiveState;
    plan.manifest.state = *manifestState;

    // Compared by name, so the backup that the plan uses is not listed among those that stay.
    for (const Named& archive : archives)
        if (archive.name != plan.record.archiveBackupName)
            plan.backupsLeft.push_back(kitFolder + archive.name);
    for (const Named& manifest : manifests)
        if (manifest.name != plan.record.manifestBackupName)
            plan.backupsLeft.push_back(DeployFolder(kitFolder) + manifest.name);
    return plan;
}

} // namespace vorlane
