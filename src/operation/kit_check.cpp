#include "operation/kit_check.h"

#include "manifest/kit.h"
#include "operation/kit_journal.h"
#include "operation/kit_lock.h"
#include "operation/operation_texts.h"
#include "operation/restore_plan.h"
#include "operation/run_record.h"
#include "sys/file_ops.h"
#include "sys/name_match.h"
#include "sys/unique_fd.h"
#include "zip/zip_verify.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace vorlane {
namespace {

// Hidden names that runs use for what they write before it takes its place.
constexpr std::string_view kRunLeftoverPrefixes[] = {".vorlane-", ".updateSite-direct-", ".updateSite-new-"};

std::vector<NarrowString> FolderNames(const NarrowString& folder)
{
    std::vector<NarrowString> names;
    const DirPtr dir(::opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The folded names of every folder and file on the entries' paths, where the
// prefix deletion looks (not below a folder whose name begins with ".").
std::vector<std::string> FoldedComponents(const ZipDirectory& directory)
{
    std::set<std::string> components;
    for (const zip::CentralRecord& record : directory.records) {
        const std::string_view name = record.name;
        std::size_t start = 0;
        while (start < name.size()) {
            const std::size_t end = std::min(name.find('/', start), name.size());
            const std::string_view component = name.substr(start, end - start);
            if (!component.empty() && component != ".") {
                components.insert(FoldedText(component));
                if (component.starts_with('.') && end < name.size())
                    break;
            }
            start = end + 1;
        }
    }
    return {components.begin(), components.end()};
}

bool HasComponentStartingWith(const std::vector<std::string>& components, const std::string& foldedPrefix)
{
    const auto at = std::lower_bound(components.begin(), components.end(), foldedPrefix);
    return at != components.end() && at->starts_with(foldedPrefix);
}

void CheckArchive(const Kit& kit, unsigned threads, KitCheck& check)
{
    const UniqueFd archive(::open(kit.ZipPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!archive.valid()) {
        check.findings.push_back(std::string(kCheckCannotRead) + kit.ZipPath() + ": " + ErrnoText(errno));
        return;
    }
    Result<ArchiveVerification> verified = VerifyArchive(archive.get(), false, threads, {});
    if (!verified) {
        check.findings.push_back(kit.ZipPath() + ": " + verified.message());
        return;
    }
    const ZipDirectory& directory = verified->directory;
    const VerifyFindings& findings = verified->findings;
    check.archiveRead = true;
    check.entries = directory.records.size();
    check.entriesChecked = findings.entriesChecked;
    check.entriesDamaged = findings.damaged.size();
    check.unverified = findings.unverified;
    for (const DamagedEntry& damaged : findings.damaged)
        check.findings.push_back(kit.ZipPath() + ": " + damaged.message);
    if (!verified->archiveDamage.empty())
        check.findings.push_back(kit.ZipPath() + ": " + verified->archiveDamage);

    // A requirement keeps its files under names that begin with its id (its
    // feature jar, its plug-ins); one with none was taken out of the archive
    // without the manifest knowing.
    const std::vector<std::string> components = FoldedComponents(directory);
    for (const auto& [id, feature] : kit.AllFeatures())
        for (const auto& [requirementId, requirement] : feature.requirements)
            if (!HasComponentStartingWith(components, FoldedText(WideToNarrow(requirementId))))
                check.findings.push_back(std::string(kCheckRequirementOf) + WideToNarrow(id) +
                                         std::string(kCheckItsRequirement) + WideToNarrow(requirementId) +
                                         std::string(kCheckHasNoFiles));
}

// What runs left in the kit: backups, run records, and what a run that was
// stopped halfway left (its journal, its hidden files).
// Returns whether every run record reads as one and has its backups.
bool ListRunFiles(const Kit& kit, KitCheck& check, std::vector<std::string>& halfway)
{
    const NarrowString& folder = check.kitFolder;
    for (const NarrowString& name : FolderNames(folder)) {
        if (BackupDepth(name, kArchiveName) > 0)
            check.archiveBackups.push_back(folder + name);
        // The journal is told of below, by what it records.
        for (const std::string_view prefix : kRunLeftoverPrefixes)
            if (name.starts_with(prefix) && !name.ends_with(kRunRecordSuffix) && name != kJournalName)
                check.interrupted.push_back(folder + name);
    }
    const NarrowString deploy = FolderOf(kit.ManifestPath());
    for (const NarrowString& name : FolderNames(deploy)) {
        if (BackupDepth(name, kManifestFileName) > 0)
            check.manifestBackups.push_back(deploy + name);
        for (const std::string_view prefix : kRunLeftoverPrefixes)
            if (name.starts_with(prefix))
                check.interrupted.push_back(deploy + name);
    }
    bool recordsSound = true;
    for (const FoundRecord& found : KitRunRecords(folder)) {
        if (found.record) {
            check.runRecords.push_back(found.path);
            // A record is for a restore: one whose backups are gone points it at nothing.
            for (const NarrowString& backup :
                 {folder + found.record->archiveBackupName, deploy + found.record->manifestBackupName})
                if (!SomethingAt(backup)) {
                    check.findings.push_back(found.path + std::string(kItsBackup) + backup + std::string(kIsGone));
                    recordsSound = false;
                }
        } else {
            check.findings.push_back(found.path + ": " + found.record.message());
            recordsSound = false;
        }
    }
    const Result<std::optional<JournalPlan>> journal = ReadJournal(folder);
    if (!journal)
        halfway.push_back(std::string(kCheckJournalUnreadable) + journal.message());
    else if (*journal)
        halfway.push_back("a " + (*journal)->operation + std::string(kCheckStoppedHalfway));
    for (const NarrowString& left : check.interrupted)
        halfway.push_back(std::string(kCheckRunLeft) + left);
    return recordsSound;
}

// Restore's reason, without the line that says it changed nothing.
std::string FirstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

} // namespace

Result<KitCheck> CheckKit(const NarrowString& location, unsigned threads, NarrowString language)
{
    Result<std::unique_ptr<Kit>> load = LoadManifest(location, {}, std::move(language));
    if (!load)
        return load.status();
    Kit& kit = **load;
    KitCheck check;
    check.kitFolder = FolderOf(kit.ZipPath());
    check.installFeatures = kit.AllFeatures().size();
    check.selectable = kit.ListedFeatures();
    // A run that holds the lock before or after the kit's files are read
    // may have made any of them: they are its work, not an interrupted run's.
    const Result<bool> heldBefore = KitLock::IsHeld(check.kitFolder);
    CheckArchive(kit, threads, check);
    std::vector<std::string> halfway;
    const bool recordsSound = ListRunFiles(kit, check, halfway);
    const Result<bool> heldAfter = KitLock::IsHeld(check.kitFolder);
    for (const Result<bool>* held : {&heldBefore, &heldAfter})
        if (!*held) {
            check.findings.push_back(held->message());
            break;
        }
    check.runWorking = (heldBefore && *heldBefore) || (heldAfter && *heldAfter);
    if (check.runWorking) {
        check.interrupted.clear();
        check.findings.push_back(std::string(kCheckRunWorking));
        return check;
    }
    check.findings.insert(check.findings.end(), halfway.begin(), halfway.end());
    // What restore would say of the most recent record, where the records
    // are sound (an unreadable one, or one whose backups are gone, is a
    // finding already) and no run is half done (the next command finishes
    // or undoes that first).
    if (!check.runRecords.empty() && recordsSound && halfway.empty())
        if (const Result<RestorePlan> plan = PlanRestore(check.kitFolder); !plan)
            check.findings.push_back(std::string(kCheckRestoreRefuses) + FirstLine(plan.message()));
    return check;
}

} // namespace vorlane
