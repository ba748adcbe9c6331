#include "operation/restore_plan.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "sys/file_ops.h"

#include <dirent.h>

#include <algorithm>
#include <future>
#include <memory>

namespace vorlane {
namespace {

const NarrowString& ArchiveName()
{
    static const NarrowString kName(kArchiveName);
    return kName;
}

struct Named {
    NarrowString name;
    std::size_t depth = 0;
};

// The entries of folder whose names depthOf gives a depth, deepest first.
std::vector<Named> EntriesWithDepth(const NarrowString& folder, std::size_t (*depthOf)(std::string_view))
{
    std::vector<Named> found;
    const DirPtr dir(::opendir(folder.c_str()));
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir.get()))
        if (const std::size_t depth = depthOf(entry->d_name); depth > 0)
            found.push_back({entry->d_name, depth});
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.depth > b.depth; });
    return found;
}

std::vector<Named> ArchiveBackups(const NarrowString& kitFolder)
{
    return EntriesWithDepth(kitFolder, [](std::string_view name) { return BackupDepth(name, ArchiveName()); });
}

std::vector<Named> ManifestBackups(const NarrowString& kitFolder)
{
    return EntriesWithDepth(ManifestFolderOf(kitFolder),
                            [](std::string_view name) { return BackupDepth(name, kManifestFileName); });
}

Status Refused(const std::string& why) { return Status::Failure(why + "\n" + std::string(kNothingChanged)); }

// Where one file of the pair stands, judged by content against the record.
Result<PutBack> StateOf(const RestoredFile& file, const FileFingerprint& before, const FileFingerprint& left,
                        std::string_view what)
{
    // The backup is hashed on a thread of its own while the current file is:
    // for the archive the two hashes are nearly all the work.
    const bool backupThere = SomethingAt(file.backupPath);
    std::future<Result<FileFingerprint>> backupPrint;
    if (backupThere)
        backupPrint = std::async(std::launch::async | std::launch::deferred,
                                 [path = file.backupPath] { return FingerprintOf(path); });
    Result<FileFingerprint> current = FingerprintOf(file.currentPath);
    if (!current)
        return Refused("The current " + std::string(what) + " cannot be read: " + current.message());
    if (!backupThere) {
        if (*current == before)
            return PutBack::Done;
        return Refused("Only one of the two backups of the most recent removal is there: " + file.backupPath +
                       " is missing.");
    }
    Result<FileFingerprint> backup = backupPrint.get();
    if (!backup)
        return Refused("The backup " + file.backupPath + " cannot be read: " + backup.message());
    if (*backup == before && *current == left)
        return PutBack::Pending;
    if (*backup == left && *current == before)
        return PutBack::Swapped;
    if (*backup != before)
        return Refused("The backups do not match: " + file.backupPath + " is not the " + std::string(what) +
                       " that the most recent removal kept.");
    return Refused(file.currentPath + " has changed since the most recent removal (it is not the " + std::string(what) +
                   " that the removal left), and restoring would lose that change.");
}

} // namespace

std::vector<NarrowString> KitBackups(const NarrowString& kitFolder)
{
    std::vector<NarrowString> paths;
    for (const Named& archive : ArchiveBackups(kitFolder))
        paths.push_back(kitFolder + archive.name);
    for (const Named& manifest : ManifestBackups(kitFolder))
        paths.push_back(ManifestFolderOf(kitFolder) + manifest.name);
    for (const FoundRecord& record : KitRunRecords(kitFolder))
        paths.push_back(record.path);
    return paths;
}

std::vector<FileIdentity> RestoreIdentities(const RestorePlan& plan)
{
    const NarrowString paths[] = {
        plan.kitFolder,          FolderOf(plan.manifest.currentPath), plan.recordPath,         plan.archive.currentPath,
        plan.archive.backupPath, plan.manifest.currentPath,           plan.manifest.backupPath};
    std::vector<FileIdentity> identities;
    for (const NarrowString& path : paths)
        identities.push_back(IdentityOf(path).value_or(FileIdentity{}));
    return identities;
}

Result<RestorePlan> PlanRestore(const NarrowString& kitFolder)
{
    const std::vector<Named> archives = ArchiveBackups(kitFolder);
    const std::vector<Named> manifests = ManifestBackups(kitFolder);
    const std::vector<FoundRecord> records = KitRunRecords(kitFolder);
    if (archives.empty() && manifests.empty() && records.empty())
        return Refused("This kit has no backups: there is no removal to undo.");
    if (records.empty())
        return Refused("No run record was found beside the backups of this kit, so which archive and which "
                       "manifest belong to the same removal is not known (backups made by hand, or by an older "
                       "version).");

    RestorePlan plan;
    plan.kitFolder = kitFolder;
    for (const FoundRecord& found : records) {
        if (!found.record)
            return Refused(found.record.message());
        if (found.record->sequence > plan.record.sequence) {
            plan.recordPath = found.path;
            plan.record = *found.record;
        }
    }

    // A backup newer than the run's own that no run recorded: the kit was
    // changed after that run by something that left no record.
    auto recorded = [&records](const NarrowString& name, bool archive) {
        return std::any_of(records.begin(), records.end(), [&](const FoundRecord& found) {
            return (archive ? found.record->archiveBackupName : found.record->manifestBackupName) == name;
        });
    };
    const std::size_t archiveDepth = BackupDepth(plan.record.archiveBackupName, ArchiveName());
    const std::size_t manifestDepth = BackupDepth(plan.record.manifestBackupName, kManifestFileName);
    for (const Named& archive : archives)
        if (archive.depth > archiveDepth && !recorded(archive.name, true))
            return Refused(kitFolder + archive.name +
                           " is newer than the most recent recorded removal, and no run record describes it.");
    for (const Named& manifest : manifests)
        if (manifest.depth > manifestDepth && !recorded(manifest.name, false))
            return Refused(ManifestFolderOf(kitFolder) + manifest.name +
                           " is newer than the most recent recorded removal, and no run record describes it.");

    plan.archive = {kitFolder + ArchiveName(), kitFolder + plan.record.archiveBackupName, PutBack::Pending};
    plan.manifest = {kitFolder + NarrowString(kManifestName),
                     ManifestFolderOf(kitFolder) + plan.record.manifestBackupName, PutBack::Pending};
    plan.identities = RestoreIdentities(plan);
    Result<PutBack> archiveState = StateOf(plan.archive, plan.record.archiveBefore, plan.record.archiveLeft, "archive");
    if (!archiveState)
        return archiveState.status();
    Result<PutBack> manifestState =
        StateOf(plan.manifest, plan.record.manifestBefore, plan.record.manifestLeft, "manifest");
    if (!manifestState)
        return manifestState.status();
    plan.archive.state = *archiveState;
    plan.manifest.state = *manifestState;

    for (const Named& archive : archives)
        if (archive.name != plan.record.archiveBackupName)
            plan.backupsLeft.push_back(kitFolder + archive.name);
    for (const Named& manifest : manifests)
        if (manifest.name != plan.record.manifestBackupName)
            plan.backupsLeft.push_back(ManifestFolderOf(kitFolder) + manifest.name);
    return plan;
}

} // namespace vorlane
