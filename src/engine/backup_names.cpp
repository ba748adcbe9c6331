#include "engine/backup_names.h"

#include "engine/engine_texts.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <unistd.h>

#include <cerrno>
#include <functional>

namespace vorlane {

NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name)
{
    NarrowString candidate = name;
    while (SomethingAt(folder + candidate))
        candidate.insert(0, kBackupPrefix);
    return folder + candidate;
}

namespace {

// Tries take(candidate) with "Copy of " + name, "Copy of Copy of " + name,
// ... until one is not refused for a taken name.
Result<NarrowString> TakeFreeName(const NarrowString& folder, const NarrowString& name,
                                  const std::function<StepResult(const NarrowString&)>& take)
{
    NarrowString candidate = NarrowString(kBackupPrefix) + name;
    for (;;) {
        const NarrowString path = folder + candidate;
        const StepResult taken = take(path);
        if (taken.Happened()) {
            // Taken but not durable: the name is this run's all the same,
            // and its undo must remove it; the caller learns it from the failure.
            if (!taken)
                return Status::Failure(taken.message());
            return path;
        }
        if (taken.errorCode() != EEXIST)
            return taken.status();
        candidate.insert(0, kBackupPrefix);
    }
}

// Errors of link() that mean the file system has no hard links for this file.
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK; }

} // namespace

StepResult LinkAs(const NarrowString& path, const NarrowString& target)
{
    if (::link(path.c_str(), target.c_str()) != 0) {
        const int error = errno;
        return StepResult::NotDone(Status::Failure(std::string(kCannotCreate) + " " + target + ": " + ErrnoText(error)),
                                   error);
    }
    if (Status synced = SyncFolder(FolderOf(target)); !synced)
        return StepResult::NotDurable(Status::Failure(target + std::string(kWasMadeBut) + synced.message()));
    return StepResult::Done();
}

StepResult CopyAs(const NarrowString& path, const NarrowString& target)
{
    Result<AtomicFile> copy = CopyToNewFile(path, FolderOf(target));
    if (!copy)
        return StepResult::NotDone(
            Status::Failure(std::string(kCannotCopy) + path + std::string(kCopyTo) + target + ": " + copy.message()));
    return copy->Commit(target, CommitMode::NoReplace);
}

StepResult BackUpAs(const NarrowString& path, const NarrowString& target)
{
    StepResult linked = LinkAs(path, target);
    if (!linked.Happened() && NoHardLinks(linked.errorCode()))
        return CopyAs(path, target);
    return linked;
}

Result<NarrowString> LinkAsBackup(const NarrowString& path, const NarrowString& folder, const NarrowString& name)
{
    return TakeFreeName(folder, name, [&](const NarrowString& candidate) { return BackUpAs(path, candidate); });
}

Result<NarrowString> CopyAsBackup(const NarrowString& path, const NarrowString& folder, const NarrowString& name)
{
    Result<AtomicFile> copy = CopyToNewFile(path, folder);
    if (!copy)
        return copy.status();
    return TakeFreeName(folder, name,
                        [&](const NarrowString& candidate) { return copy->Commit(candidate, CommitMode::NoReplace); });
}

} // namespace vorlane
