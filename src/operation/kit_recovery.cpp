#include "operation/kit_recovery.h"

#include "engine/tools_engine.h"
#include "manifest/kit.h"
#include "operation/kit_lock.h"
#include "sys/atomic_file.h"
#include "sys/file_identity.h"
#include "sys/file_ops.h"
#include "sys/rename_ops.h"
#include "sys/sha256.h"
#include "sys/staged_folder.h"
#include "sys/temp_area.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vorlane {
namespace {

// Whether the regular file at path is what want describes.
bool Holds(const NarrowString& path, const JournalName& want)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != want.size)
        return false;
    if (want.sha256.empty())
        return static_cast<std::uint64_t>(info.st_dev) == want.device &&
               static_cast<std::uint64_t>(info.st_ino) == want.inode;
    const Result<std::string> bytes = ReadRegularFile(path);
    if (!bytes)
        return false;
    const Result<std::string> hash = Sha256Of(*bytes);
    return hash && *hash == want.sha256;
}

bool IsRunLeftoverName(std::string_view name)
{
    return name.starts_with(".vorlane-") && name != kJournalName && name != ".vorlane-area";
}

// Where a file of the run can be besides the journal's names: files being
// written, and the files in set-aside folders.
std::vector<NarrowString> LeftoverFiles(const NarrowString& kitFolder)
{
    std::vector<NarrowString> files;
    for (const NarrowString& folder : {kitFolder, ManifestFolderOf(kitFolder)}) {
        const DirPtr dir(::opendir(folder.c_str()));
        if (!dir)
            continue;
        std::vector<NarrowString> inner;
        while (const dirent* entry = ::readdir(dir.get())) {
            if (!IsRunLeftoverName(entry->d_name))
                continue;
            const NarrowString path = folder + entry->d_name;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0)
                continue;
            if (S_ISREG(info.st_mode))
                files.push_back(path);
            else if (S_ISDIR(info.st_mode))
                inner.push_back(path + "/");
        }
        for (const NarrowString& sub : inner) {
            const DirPtr subDir(::opendir(sub.c_str()));
            if (!subDir)
                continue;
            while (const dirent* entry = ::readdir(subDir.get())) {
                struct stat info {};
                if (IsRunLeftoverName(entry->d_name) || ::lstat((sub + entry->d_name).c_str(), &info) != 0 ||
                    !S_ISREG(info.st_mode))
                    continue;
                files.push_back(sub + entry->d_name);
            }
        }
    }
    return files;
}

// Whether a run left something in the kit that it never keeps (a run that
// died after its commit point and its journal, or before its journal).
bool RunLeftoversThere(const NarrowString& kitFolder)
{
    for (const NarrowString& folder : {kitFolder, ManifestFolderOf(kitFolder)})
        if (const DirPtr dir(::opendir(folder.c_str())); dir)
            while (const dirent* entry = ::readdir(dir.get())) {
                const std::string_view name = entry->d_name;
                if (name.starts_with(kWorkFilePrefix) || name.starts_with(kSetAsidePrefix))
                    return true;
            }
    return false;
}

Status StepFailure(const StepResult& step) { return step.ok() ? Status::Ok() : step.status(); }

} // namespace

Status RemoveRunLeftovers(const NarrowString& kitFolder)
{
    Status result = Status::Ok();
    for (const NarrowString& folder : {kitFolder, ManifestFolderOf(kitFolder)}) {
        std::vector<NarrowString> files;
        // Regular files of ours only: a link or a folder of such a name stays.
        if (const DirPtr dir(::opendir(folder.c_str())); dir)
            while (const dirent* entry = ::readdir(dir.get())) {
                struct stat info {};
                if (std::string_view(entry->d_name).starts_with(kWorkFilePrefix) &&
                    ::lstat((folder + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                    info.st_uid == ::geteuid())
                    files.push_back(folder + entry->d_name);
            }
        for (const NarrowString& file : files)
            if (const StepResult removed = RemoveName(file); !removed && result)
                result = removed.status();
        RemoveAbandonedPrivateDirectories(folder, kSetAsidePrefix);
        if (const DirPtr dir(::opendir(folder.c_str())); dir)
            while (const dirent* entry = ::readdir(dir.get()))
                if (std::string_view(entry->d_name).starts_with(kSetAsidePrefix) && result)
                    result = Status::Failure("cannot remove " + folder + entry->d_name);
    }
    // Temporary areas of tools runs that died; those in use stay.
    if (const NarrowString root = TempRoot(); !root.empty())
        RemoveAbandonedPrivateDirectories(root, kAreaPrefix);
    return result;
}

RollBackResult RollBack(const NarrowString& kitFolder, const JournalPlan& plan)
{
    std::vector<NarrowString> candidates;
    for (const JournalName& name : plan.names)
        candidates.push_back(kitFolder + name.name);
    for (NarrowString& file : LeftoverFiles(kitFolder))
        candidates.push_back(std::move(file));

    auto satisfied = [&](const JournalName& name) { return Holds(kitFolder + name.name, name); };
    // A file that holds what name held, other than the name itself, and
    // not taken from another name that needs it where it is.
    auto holderOf = [&](const JournalName& name) -> NarrowString {
        for (const NarrowString& candidate : candidates) {
            if (candidate == kitFolder + name.name || !Holds(candidate, name))
                continue;
            const bool neededThere = std::any_of(plan.names.begin(), plan.names.end(), [&](const JournalName& other) {
                return other.present && kitFolder + other.name == candidate && Holds(candidate, other);
            });
            if (!neededThere)
                return candidate;
        }
        return {};
    };

    // Look first: every earlier content must be somewhere.
    for (const JournalName& name : plan.names)
        if (name.present && !satisfied(name) && holderOf(name).empty())
            return {Status::Failure(kitFolder + name.name + " is not what the " + plan.operation +
                                    " found, and what it held is nowhere in the kit (changed by hand since?)"),
                    false};
    RollBackResult result{Status::Ok(), false};
    auto failed = [&result](Status why) {
        result.status = std::move(why);
        return result;
    };

    for (std::size_t round = 0; round <= plan.names.size(); ++round) {
        bool moved = false;
        for (const JournalName& name : plan.names) {
            if (!name.present || satisfied(name))
                continue;
            const NarrowString holder = holderOf(name);
            if (holder.empty())
                continue;
            const NarrowString path = kitFolder + name.name;
            // What is at the name now may be another name's earlier content:
            // then the two change places.
            const bool needed = std::any_of(plan.names.begin(), plan.names.end(), [&](const JournalName& other) {
                return other.present && &other != &name && !satisfied(other) && Holds(path, other);
            });
            const StepResult step = needed ? ExchangeEntries(holder, path) : RenameReplacing(holder, path);
            result.changed = result.changed || step.Happened();
            if (!step)
                return failed(StepFailure(step));
            moved = true;
        }
        if (!moved)
            break;
    }
    for (const JournalName& name : plan.names) {
        if (name.present && !satisfied(name))
            return failed(Status::Failure("cannot bring back " + kitFolder + name.name));
        struct stat info {};
        if (!name.present && ::lstat((kitFolder + name.name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const StepResult removed = RemoveName(kitFolder + name.name);
            result.changed = result.changed || removed.Happened();
            if (!removed)
                return failed(removed.status());
        }
    }
    // Only what never stays is left; removing it changes none of the kit's files.
    return {RemoveRunLeftovers(kitFolder), result.changed};
}

Result<std::string> RecoverLockedKit(const NarrowString& kitFolder)
{
    const std::string nothingChanged = " Nothing was changed; the kit cannot be used until this is fixed.";
    Result<std::optional<JournalPlan>> read = ReadJournal(kitFolder);
    if (!read)
        return Status::Failure("An interrupted run left this kit halfway, and its journal cannot be used: " +
                               read.message() + "." + nothingChanged);
    if (!*read) {
        // Files being written by a run that died before its journal.
        if (Status left = RemoveRunLeftovers(kitFolder); !left)
            return Status::Failure("What an interrupted run left in this kit cannot be removed: " + left.message() +
                                   "." + nothingChanged);
        return std::string();
    }
    const JournalPlan& plan = **read;
    const auto before = std::find_if(plan.names.begin(), plan.names.end(),
                                     [&](const JournalName& name) { return name.name == plan.commitName; });
    if (before == plan.names.end())
        return Status::Failure("An interrupted run left this kit halfway, and its journal does not describe its "
                               "commit point." +
                               nothingChanged);
    Result<JournalName> commitNow = NameNow(kitFolder, plan.commitName);
    if (!commitNow)
        return Status::Failure("An interrupted " + plan.operation + " left this kit halfway: " + commitNow.message() +
                               "." + nothingChanged);
    const bool committed =
        commitNow->present != before->present || (before->present && !Holds(kitFolder + plan.commitName, *before));
    const RollBackResult done =
        committed ? RollBackResult{RemoveRunLeftovers(kitFolder), false} : RollBack(kitFolder, plan);
    if (!done.status)
        return Status::Failure("An interrupted " + plan.operation + " left this kit halfway, and it cannot be " +
                               (committed ? "finished" : "undone") + ": " + done.status.message() + "." +
                               (done.changed ? " It was undone in part; the kit cannot be used until this is fixed, "
                                               "and the next command goes on."
                                             : nothingChanged));
    if (const StepResult removed = RemoveName(kitFolder + NarrowString(kJournalName)); !removed)
        return Status::Failure("An interrupted " + plan.operation + " of this kit was " +
                               (committed ? "finished" : "undone") +
                               ", but its journal cannot be removed: " + removed.message());
    if (committed)
        return "An interrupted " + plan.operation + " of " + kitFolder +
               " had completed; what it left to clean up was removed.";
    return "An interrupted " + plan.operation + " of " + kitFolder + " was undone; the kit is as it was before it.";
}

Result<std::string> RecoverKit(const NarrowString& kitFolder)
{
    // New folders that trims into a new folder were building when they died,
    // beside the kit (or in a folder given as the kit); those in use stay.
    RemoveAbandonedStagedFolders(kitFolder);
    RemoveAbandonedStagedFolders(FolderOf(kitFolder.substr(0, kitFolder.size() - 1)));
    // Temporary areas of tools runs that died before their journal; those in
    // use stay.
    if (const NarrowString root = TempRoot(); !root.empty())
        RemoveAbandonedPrivateDirectories(root, kAreaPrefix);
    if (!JournalThere(kitFolder) && !RunLeftoversThere(kitFolder))
        return std::string();
    Result<KitLock> lock = KitLock::TryAcquire(kitFolder);
    // A run that holds the lock is alive: its journal is its own.
    if (!lock)
        return std::string();
    return RecoverLockedKit(kitFolder);
}

} // namespace vorlane
