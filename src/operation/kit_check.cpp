#include "operation/kit_check.h"

#include "manifest/kit.h"
#include "operation/kit_journal.h"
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
        check.findings.push_back("cannot read " + kit.ZipPath() + ": " + ErrnoText(errno));
        return;
    }
    Result<ArchiveVerification> verified = VerifyArchive(archive.get(), false, threads, {});
    if (!verified) {
        check.findings.push_back(kit.ZipPath() + ": " + verified.message());
        return;
    }
    const ZipDirectory& directory = verified->directory;
    check.entries = directory.records.size();
    check.entriesChecked = verified->findings.entriesChecked;
    check.recordsOnly = verified->findings.recordsOnly;

    // A requirement keeps its files under names that begin with its id (its
    // feature jar, its plug-ins); one with none was taken out of the archive
    // without the manifest knowing.
    const std::vector<std::string> components = FoldedComponents(directory);
    for (const auto& [id, feature] : kit.AllFeatures())
        for (const auto& [requirementId, requirement] : feature.requirements)
            if (!HasComponentStartingWith(components, FoldedText(WideToNarrow(requirementId))))
                check.findings.push_back("installfeature " + WideToNarrow(id) + ": its requirement " +
                                         WideToNarrow(requirementId) + " has no files in the archive");
}

void ListRunFiles(const Kit& kit, KitCheck& check)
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
    for (const FoundRecord& found : KitRunRecords(folder)) {
        if (found.record) {
            check.runRecords.push_back(found.path);
            // A record is for a restore: one whose backups are gone points it at nothing.
            for (const NarrowString& backup :
                 {folder + found.record->archiveBackupName, deploy + found.record->manifestBackupName})
                if (!SomethingAt(backup))
                    check.findings.push_back(found.path + ": its backup " + backup + " is gone");
        } else
            check.findings.push_back(found.path + ": " + found.record.message());
    }
    const Result<std::optional<JournalPlan>> journal = ReadJournal(folder);
    if (!journal)
        check.findings.push_back("the kit's journal cannot be read: " + journal.message());
    else if (*journal)
        check.findings.push_back("a " + (*journal)->operation +
                                 " was stopped halfway; the next trim or restore finishes or undoes it");
    for (const NarrowString& left : check.interrupted)
        check.findings.push_back("a run was stopped halfway and left " + left);
}

} // namespace

Result<KitCheck> CheckKit(const NarrowString& location, unsigned threads)
{
    Result<std::unique_ptr<Kit>> load = LoadManifest(location);
    if (!load)
        return load.status();
    Kit& kit = **load;
    KitCheck check;
    check.kitFolder = FolderOf(kit.ZipPath());
    check.installFeatures = kit.AllFeatures().size();
    check.selectable = kit.ListedFeatures();
    CheckArchive(kit, threads, check);
    ListRunFiles(kit, check);
    return check;
}

} // namespace vorlane
