#include "operation/kit_lock.h"

#include "sys/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace vorlane {

namespace {

// The kit folder open for its lock, with the lock of this kind taken
// without waiting: the folder; an empty one while another holds a lock
// that excludes it.
Result<UniqueFd> LockedFolder(const NarrowString& kitFolder, int kind)
{
    UniqueFd folder(::open(kitFolder.empty() ? "." : kitFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return Status::Failure(std::string(kCannotOpenKitFolder) + kitFolder + ": " + ErrnoText(errno));
    while (::flock(folder.get(), kind | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return UniqueFd();
        return Status::Failure(std::string(kCannotLockKitFolder) + kitFolder + ": " + ErrnoText(errno));
    }
    return folder;
}

} // namespace

Result<KitLock> KitLock::TryAcquire(const NarrowString& kitFolder)
{
    Result<UniqueFd> folder = LockedFolder(kitFolder, LOCK_EX);
    if (!folder)
        return folder.status();
    if (!folder->valid())
        return Status::Failure(std::string(kKitBusyMessage));
    return KitLock(std::move(*folder));
}

Result<bool> KitLock::IsHeld(const NarrowString& kitFolder)
{
    // Closing the folder at once gives the shared lock back.
    Result<UniqueFd> folder = LockedFolder(kitFolder, LOCK_SH);
    if (!folder)
        return folder.status();
    return !folder->valid();
}

} // namespace vorlane
