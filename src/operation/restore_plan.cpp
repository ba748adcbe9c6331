/*
 * Works out, without changing the kit, whether its latest recorded removal can be undone and how
 * far an earlier attempt got. Folder listings and run records come first and settle the cheap
 * refusals; hashing comes last, when the files are compared with the fingerprints in the chosen
 * record. Each failure carries a reason beside its text, so that callers can tell an unreadable
 * kit from one that does not allow a restore. RestoreKit relies on the identities kept in the plan
 * to reuse a confirmed plan without hashing again.
 */
#include "operation/restore_plan.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "operation/operation_texts.h"
#include "sys/file_ops.h"
#include "sys/folder_listing.h"
#include "sys/sys_texts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>

namespace vorlane {
namespace {

// Built once and returned by reference. Being reachable without a capture matters: the lambda in
// ArchiveBackups has to convert to a plain function pointer.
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
Result<std::vector<Named>> EntriesWithDepth(const NarrowString& folder, std::size_t (*depthOf)(std::string_view))
{
    Result<std::vector<NarrowString>> names = ListFolder(folder);
    if (!names)
        return names.status();
    std::vector<Named> found;
    // A depth of 0 means the name is not a backup and drops it. The depth is taken before the name
    // is moved from.
    for (NarrowString& name : *names)
        if (const std::size_t depth = depthOf(name); depth > 0)
            found.push_back({std::move(name), depth});
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.depth > b.depth; });
    return found;
}

Result<std::vector<Named>> ArchiveBackups(const NarrowString& kitFolder)
{
    return EntriesWithDepth(kitFolder, [](std::string_view name) { return BackupDepth(name, ArchiveName()); });
}

Result<std::vector<Named>> ManifestBackups(const NarrowString& kitFolder)
{
    return EntriesWithDepth(ManifestFolderOf(kitFolder),
                            [](std::string_view name) { return BackupDepth(name, kManifestFileName); });
}

// NoPlan sends each planning failure through here, CannotLook included, so the text shown always
// ends by saying that nothing was changed.
Status Refused(const std::string& why) { return Status::Failure(why + "\n" + std::string(kNothingChanged)); }

// No plan, and why.
RestorePlanning NoPlan(NoRestorePlan why, const Status& text) { return {Refused(text.message()), why}; }

// Where one file of the pair stands, judged by content against the record;
// a file that cannot be read is CannotLook, anything else Refused.
struct FileState {
    // When this holds a value, why is left at its default and means nothing.
    Result<PutBack> state;
    NoRestorePlan why = NoRestorePlan::Refused;
};

// A file's fingerprints in each digest that one of two recorded ones uses.
struct FilePrints {
    std::vector<FileFingerprint> prints;
    bool Is(const FileFingerprint& recorded) const
    {
        return std::find(prints.begin(), prints.end(), recorded) != prints.end();
    }
};

Result<FilePrints> PrintsOf(const NarrowString& path, const FileFingerprint& first, const FileFingerprint& second)
{
    FilePrints made;
    for (const DigestKind kind : {first.kind, second.kind}) {
        // Two recorded prints of the same kind need one reading of the file; two different kinds
        // need two, one per digest.
        if (!made.prints.empty() && made.prints.front().kind == kind)
            continue;
        Result<FileFingerprint> print = FingerprintOf(path, kind);
        if (!print)
            return print.status();
        made.prints.push_back(std::move(print).value());
    }
    return made;
}

// Compares both files with what the record says the run found (before) and what it left (left).
// Backup = before with current = left is Pending; the reverse is Swapped; no backup with current =
// before is Done. Any other mix is refused.
FileState StateOf(const RestoredFile& file, const FileFingerprint& before, const FileFingerprint& left,
                  std::string_view what)
{
    auto cannotLook = [](const std::string& why) { return FileState{Status::Failure(why), NoRestorePlan::CannotLook}; };
    auto refused = [](const std::string& why) { return FileState{Status::Failure(why), NoRestorePlan::Refused}; };
    // The backup is hashed on a thread of its own while the current file is,
    // in the digests the record holds (a record of pieces may still carry the
    // journal's whole-file digest of the manifest).
    struct stat info {};
    const bool backupThere = ::lstat(file.backupPath.c_str(), &info) == 0;
    // Only ENOENT counts as a missing backup. Any other error leaves its presence unknown, and
    // taking it as missing could report Done wrongly.
    if (!backupThere && errno != ENOENT)
        return cannotLook(std::string(kCannotLookAt) + file.backupPath + ": " + ErrnoText(errno));
    std::future<Result<FilePrints>> backupPrint;
    // The lambda holds references to this function's parameters. That holds on the early return
    // below too: the destructor of a future from std::async waits for a started task, and a
    // deferred one never runs.
    if (backupThere)
        backupPrint = std::async(std::launch::async | std::launch::deferred,
                                 [&] { return PrintsOf(file.backupPath, before, left); });
    Result<FilePrints> current = PrintsOf(file.currentPath, before, left);
    if (!current)
        return cannotLook(std::string(kCurrentCannotBeRead) + std::string(what) + std::string(kCannotBeReadEnd) +
                          current.message());
    if (!backupThere) {
        if (current->Is(before))
            return {PutBack::Done};
        return refused(std::string(kOnlyOneBackup) + file.backupPath + std::string(kIsMissing));
    }
    Result<FilePrints> backup = backupPrint.get();
    if (!backup)
        return cannotLook(std::string(kTheBackup) + file.backupPath + std::string(kCannotBeReadEnd) + backup.message());
    // Tested before Swapped, so a file whose before and left prints are equal counts as Pending
    // when both copies match.
    if (backup->Is(before) && current->Is(left))
        return {PutBack::Pending};
    if (backup->Is(left) && current->Is(before))
        return {PutBack::Swapped};
    // Reached when neither pairing fits: blame the backup if it is not what the run kept,
    // otherwise the current file.
    if (!backup->Is(before))
        return refused(std::string(kBackupsDoNotMatch) + file.backupPath + std::string(kIsNotThe) + std::string(what) +
                       std::string(kThatRemovalKept));
    return refused(file.currentPath + std::string(kChangedSinceRemoval) + std::string(what) +
                   std::string(kChangedSinceRemovalEnd));
}

} // namespace

// A folder that cannot be listed adds nothing here, where TryPlanRestore would report CannotLook;
// an empty result therefore does not prove that there are no backups. The order is by group:
// archives, then manifests, each deepest first, then records.
std::vector<NarrowString> KitBackups(const NarrowString& kitFolder)
{
    std::vector<NarrowString> paths;
    for (const Named& archive : ArchiveBackups(kitFolder).value_or({}))
        paths.push_back(kitFolder + archive.name);
    for (const Named& manifest : ManifestBackups(kitFolder).value_or({}))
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
    // Any failure to get an identity gives the zero value, so the list keeps its length and order
    // and two lists can be compared position by position.
    for (const NarrowString& path : paths)
        identities.push_back(IdentityOf(path).value_or(FileIdentity{}));
    return identities;
}

Result<RestorePlan> PlanRestore(const NarrowString& kitFolder) { return TryPlanRestore(kitFolder).plan; }

RestorePlanning TryPlanRestore(const NarrowString& kitFolder)
{
    const Result<std::vector<Named>> archivesFound = ArchiveBackups(kitFolder);
    const Result<std::vector<Named>> manifestsFound = ManifestBackups(kitFolder);
    const Result<std::vector<FoundRecord>> recordsFound = ListRunRecords(kitFolder);
    // Checked before the results are dereferenced, and before the empty test, so that an
    // unlistable folder is not reported as having nothing to restore.
    for (const Status* listed : {&archivesFound.status(), &manifestsFound.status(), &recordsFound.status()})
        if (!*listed)
            return NoPlan(NoRestorePlan::CannotLook, *listed);
    const std::vector<Named>& archives = *archivesFound;
    const std::vector<Named>& manifests = *manifestsFound;
    const std::vector<FoundRecord>& records = *recordsFound;
    if (archives.empty() && manifests.empty() && records.empty())
        return NoPlan(NoRestorePlan::NothingToRestore, Status::Failure(std::string(kNoBackups)));
    if (records.empty())
        return NoPlan(NoRestorePlan::Refused, Status::Failure(std::string(kNoRunRecord)));

    RestorePlan plan;
    plan.kitFolder = kitFolder;
    for (const FoundRecord& found : records) {
        // One unreadable record stops the plan, whichever it is: its sequence is unknown, so it
        // might be the latest. The recorded lambda below also relies on every record having a
        // value here.
        if (!found.record)
            return NoPlan(NoRestorePlan::Refused, found.record.status());
        // The highest sequence wins: of 3, 7 and 5, the record with 7 is undone.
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
    // With the run's own backup at depth 2, one at depth 3 that no record names stops the plan,
    // while one at depth 1 passes and ends up in backupsLeft.
    for (const Named& archive : archives)
        if (archive.depth > archiveDepth && !recorded(archive.name, true))
            return NoPlan(NoRestorePlan::Refused,
                          Status::Failure(kitFolder + archive.name + std::string(kNewerThanRecorded)));
    for (const Named& manifest : manifests)
        if (manifest.depth > manifestDepth && !recorded(manifest.name, false))
            return NoPlan(NoRestorePlan::Refused, Status::Failure(ManifestFolderOf(kitFolder) + manifest.name +
                                                                  std::string(kNewerThanRecorded)));

    // Names are appended directly, so kitFolder must end in a separator. Pending is only a
    // placeholder until StateOf has judged the files.
    plan.archive = {kitFolder + ArchiveName(), kitFolder + plan.record.archiveBackupName, PutBack::Pending};
    plan.manifest = {kitFolder + NarrowString(kManifestName),
                     ManifestFolderOf(kitFolder) + plan.record.manifestBackupName, PutBack::Pending};
    // Needs the paths set just above, and comes before the hashing: a file changed while it is
    // being read then no longer matches its stored identity, and RestoreKit plans again.
    plan.identities = RestoreIdentities(plan);
    const FileState archiveState = StateOf(plan.archive, plan.record.archiveBefore, plan.record.archiveLeft, "archive");
    if (!archiveState.state)
        return NoPlan(archiveState.why, archiveState.state.status());
    const FileState manifestState =
        StateOf(plan.manifest, plan.record.manifestBefore, plan.record.manifestLeft, "manifest");
    if (!manifestState.state)
        return NoPlan(manifestState.why, manifestState.state.status());
    // These states decide which steps RestoreSteps takes for each file: Pending exchanges it with
    // its backup and then sets the backup name aside, Swapped only sets aside, Done does neither.
    plan.archive.state = *archiveState.state;
    plan.manifest.state = *manifestState.state;

    for (const Named& archive : archives)
        if (archive.name != plan.record.archiveBackupName)
            plan.backupsLeft.push_back(kitFolder + archive.name);
    for (const Named& manifest : manifests)
        if (manifest.name != plan.record.manifestBackupName)
            plan.backupsLeft.push_back(ManifestFolderOf(kitFolder) + manifest.name);
    return {std::move(plan), NoRestorePlan::Refused};
}

} // namespace vorlane
