/*
 * Finds and removes what interrupted kit operations left in the kit folder and its manifest
 * folder. Entries are picked by name prefix and then looked at with lstat, so a link is judged as
 * a link and not by its target. RemoveRunLeftovers walks both folders and hands each set-aside
 * folder to RemoveSetAsideFolder, whose order of deletions lets an interrupted removal be taken up
 * again. No state is kept between calls: each one lists the folders anew.
 */
#include "operation/run_leftovers.h"

#include "engine/tools_engine.h"
#include "manifest/kit.h"
#include "operation/kit_journal.h"
#include "operation/operation_texts.h"
#include "sys/atomic_file.h"
#include "sys/directory_ops.h"
#include "sys/file_ops.h"
#include "sys/folder_listing.h"
#include "sys/rename_ops.h"
#include "sys/sys_texts.h"
#include "sys/temp_area.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

namespace vorlane {
namespace {

// The journal and the folder mark are ruled out by their exact names, since the prefix alone could
// take them in.
bool IsRunLeftoverName(std::string_view name)
{
    return name.starts_with(".vorlane-") && name != kJournalName && name != kPrivateFolderMark;
}

// What is at path, without following a link; no value when nothing is.
Result<std::optional<struct stat>> Look(const NarrowString& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        return std::optional<struct stat>(info);
    // A missing entry is an answer and not a failure: a name just listed may be gone by now, and
    // the callers skip it.
    if (errno == ENOENT)
        return std::optional<struct stat>();
    return Status::Failure(std::string(kCannotLookAt) + path + ": " + ErrnoText(errno));
}

// The two folders in which runs leave something.
std::array<NarrowString, 2> KitFolders(const NarrowString& kitFolder)
{
    // Callers append entry names directly to these, so kitFolder must end in a separator.
    return {kitFolder, ManifestFolderOf(kitFolder)};
}

} // namespace

// Goes one level deep: a regular file of a leftover name is taken as it is, and a folder of such a
// name is opened for the files in it. The first failure ends the search, so a partial list is
// never returned.
Result<std::vector<NarrowString>> LeftoverFiles(const NarrowString& kitFolder)
{
    std::vector<NarrowString> files;
    for (const NarrowString& folder : KitFolders(kitFolder)) {
        Result<std::vector<NarrowString>> names = ListFolder(folder);
        if (!names)
            return names.status();
        for (const NarrowString& name : *names) {
            if (!IsRunLeftoverName(name))
                continue;
            const Result<std::optional<struct stat>> info = Look(folder + name);
            if (!info)
                return info.status();
            if (!*info)
                continue;
            if (S_ISREG((*info)->st_mode)) {
                files.push_back(folder + name);
                continue;
            }
            // Links, sockets and the like are passed over; only a real folder is entered.
            if (!S_ISDIR((*info)->st_mode))
                continue;
            const NarrowString sub = folder + name + "/";
            Result<std::vector<NarrowString>> inner = ListFolder(sub);
            if (!inner)
                return inner.status();
            for (const NarrowString& file : *inner) {
                const Result<std::optional<struct stat>> fileInfo = Look(sub + file);
                if (!fileInfo)
                    return fileInfo.status();
                // The name test is the reverse of the one outside: set-aside files are wanted
                // under their own names, while a file that itself has a leftover name is skipped.
                if (!IsRunLeftoverName(file) && *fileInfo && S_ISREG((*fileInfo)->st_mode))
                    files.push_back(sub + file);
            }
        }
    }
    return files;
}

// Decides by name alone and stops at the first hit; type and owner are checked only when
// RemoveRunLeftovers removes.
Result<bool> RunLeftoversThere(const NarrowString& kitFolder)
{
    for (const NarrowString& folder : KitFolders(kitFolder)) {
        Result<std::vector<NarrowString>> names = ListFolder(folder);
        if (!names)
            return names.status();
        for (const NarrowString& name : *names)
            if (name.starts_with(kWorkFilePrefix) || name.starts_with(kSetAsidePrefix))
                return true;
    }
    return false;
}

// Works in two passes: the first only looks and may refuse, the second deletes. A refusal
// therefore leaves the folder whole.
Status RemoveSetAsideFolder(const NarrowString& folder)
{
    NarrowString path = folder;
    AddTrailingSeparator(path);
    Result<std::vector<NarrowString>> names = ListFolder(path);
    if (!names)
        return names.status();
    const NarrowString mark(kPrivateFolderMark);
    const bool marked = std::find(names->begin(), names->end(), mark) != names->end();
    // Looked at before anything goes. A restore sets aside regular files
    // only: a folder without its mark that holds anything else may not be
    // ours, and stays as it is.
    std::vector<std::pair<NarrowString, bool>> entries; // path, and whether it is a folder
    for (const NarrowString& name : *names) {
        // The mark is kept out of the list because it has to go last, after the sync below.
        if (name == mark)
            continue;
        const Result<std::optional<struct stat>> info = Look(path + name);
        if (!info)
            return info.status();
        if (!*info)
            continue;
        if (!marked && !S_ISREG((*info)->st_mode))
            return Status::Failure(std::string(kSetAsideWithoutMark) + path);
        // The kind seen here decides between unlink and removal of a whole tree. Subfolders get
        // this far only in a marked folder.
        entries.emplace_back(path + name, S_ISDIR((*info)->st_mode));
    }
    for (const auto& [file, isFolder] : entries) {
        if (isFolder) {
            if (!RemoveDirectoryTree(file, DotFolders::Include))
                return Status::Failure(std::string(kCannotRemove) + " " + file);
        } else if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            // A file that is already gone counts as removed, here and for the mark and the folder
            // below, so repeating an interrupted removal succeeds.
            return Status::Failure(std::string(kCannotRemove) + " " + file + ": " + ErrnoText(errno));
        }
    }
    // The files' removal is durable before the mark goes: no crash leaves
    // files in the folder without its mark.
    if (Status synced = SyncFolder(path); !synced)
        return synced;
    if (marked && ::unlink((path + mark).c_str()) != 0 && errno != ENOENT)
        return Status::Failure(std::string(kCannotRemove) + " " + path + mark + ": " + ErrnoText(errno));
    const NarrowString bare = path.substr(0, path.size() - 1);
    // rmdir takes only an empty folder, so a file that appeared after the listing makes this fail
    // instead of being deleted unseen.
    if (::rmdir(bare.c_str()) != 0 && errno != ENOENT)
        return Status::Failure(std::string(kCannotRemove) + " " + bare + ": " + ErrnoText(errno));
    // The folder's own entry is in its parent, so the parent must be synced for the rmdir to last
    // through a crash.
    return SyncFolder(FolderOf(bare));
}

Status RemoveRunLeftovers(const NarrowString& kitFolder)
{
    Status result = Status::Ok();
    // Once result holds a failure it tests false, and later failures no longer replace it.
    auto keepFirst = [&result](Status step) {
        if (!step && result)
            result = std::move(step);
    };
    for (const NarrowString& folder : KitFolders(kitFolder)) {
        Result<std::vector<NarrowString>> names = ListFolder(folder);
        // A folder that cannot be listed does not keep the other one from being cleaned.
        if (!names) {
            keepFirst(names.status());
            continue;
        }
        for (const NarrowString& name : *names) {
            const bool workFile = name.starts_with(kWorkFilePrefix);
            if (!workFile && !name.starts_with(kSetAsidePrefix))
                continue;
            const Result<std::optional<struct stat>> info = Look(folder + name);
            if (!info) {
                keepFirst(info.status());
                continue;
            }
            if (!*info)
                continue;
            // Regular files of ours only: a link or a folder of such a name stays.
            if (workFile && S_ISREG((*info)->st_mode) && (*info)->st_uid == ::geteuid())
                keepFirst(RemoveName(folder + name).status());
            else if (!workFile && S_ISDIR((*info)->st_mode))
                keepFirst(RemoveSetAsideFolder(folder + name));
        }
    }
    // Temporary areas of tools runs that died; those in use stay.
    if (const NarrowString root = TempRoot(); !root.empty())
        RemoveAbandonedPrivateDirectories(root, kAreaPrefix);
    // The result speaks for the two kit folders only; how the cleaning of temporary areas went
    // does not change it.
    return result;
}

} // namespace vorlane
