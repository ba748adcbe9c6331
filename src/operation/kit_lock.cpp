#include "operation/kit_lock.h"

#include "sys/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace vorlane {

Result<KitLock> KitLock::TryAcquire(const NarrowString& kitFolder)
{
    UniqueFd folder(::open(kitFolder.empty() ? "." : kitFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return Status::Failure(std::string(kCannotOpenKitFolder) + kitFolder + ": " + ErrnoText(errno));
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return Status::Failure(std::string(kKitBusyMessage));
        return Status::Failure(std::string(kCannotLockKitFolder) + kitFolder + ": " + ErrnoText(errno));
    }
    return KitLock(std::move(folder));
}

} // namespace vorlane
