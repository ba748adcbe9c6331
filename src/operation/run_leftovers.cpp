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

#include <array>
#include <cerrno>
#include <optional>

namespace vorlane {
namespace {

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
    if (errno == ENOENT)
        return std::optional<struct stat>();
    return Status::Failure(std::string(kCannotLookAt) + path + ": " + ErrnoText(errno));
}

// The two folders in which runs leave something.
std::array<NarrowString, 2> KitFolders(const NarrowString& kitFolder)
{
    return {kitFolder, ManifestFolderOf(kitFolder)};
}

} // namespace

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
                if (!IsRunLeftoverName(file) && *fileInfo && S_ISREG((*fileInfo)->st_mode))
                    files.push_back(sub + file);
            }
        }
    }
    return files;
}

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

Status RemoveSetAsideFolder(const NarrowString& folder)
{
    NarrowString path = folder;
    AddTrailingSeparator(path);
    Result<std::vector<NarrowString>> names = ListFolder(path);
    if (!names)
        return names.status();
    bool marked = false;
    for (const NarrowString& name : *names) {
        if (name == kPrivateFolderMark) {
            marked = true;
            continue;
        }
        const NarrowString file = path + name;
        const Result<std::optional<struct stat>> info = Look(file);
        if (!info)
            return info.status();
        if (*info && S_ISDIR((*info)->st_mode)) {
            if (!RemoveDirectoryTree(file, DotFolders::Include))
                return Status::Failure(std::string(kCannotRemove) + " " + file);
        } else if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            return Status::Failure(std::string(kCannotRemove) + " " + file + ": " + ErrnoText(errno));
        }
    }
    // Without a mark, the folder is not known to be ours: it stays.
    if (!marked && !names->empty())
        return Status::Failure(std::string(kSetAsideWithoutMark) + path);
    // The files' removal is durable before the mark goes: a crash never
    // leaves files in a folder without its mark.
    if (Status synced = SyncFolder(path); !synced)
        return synced;
    if (marked && ::unlink((path + NarrowString(kPrivateFolderMark)).c_str()) != 0 && errno != ENOENT)
        return Status::Failure(std::string(kCannotRemove) + " " + path + NarrowString(kPrivateFolderMark) + ": " +
                               ErrnoText(errno));
    const NarrowString bare = path.substr(0, path.size() - 1);
    if (::rmdir(bare.c_str()) != 0 && errno != ENOENT)
        return Status::Failure(std::string(kCannotRemove) + " " + bare + ": " + ErrnoText(errno));
    return SyncFolder(FolderOf(bare));
}

Status RemoveRunLeftovers(const NarrowString& kitFolder)
{
    Status result = Status::Ok();
    auto keepFirst = [&result](Status step) {
        if (!step && result)
            result = std::move(step);
    };
    for (const NarrowString& folder : KitFolders(kitFolder)) {
        Result<std::vector<NarrowString>> names = ListFolder(folder);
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
    return result;
}

} // namespace vorlane
