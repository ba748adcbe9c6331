#include "engine/backup_names.h"

#include "sys/file_ops.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace vorlane {

NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name)
{
    NarrowString candidate = name;
    while (SomethingAt(folder + candidate))
        candidate.insert(0, kBackupPrefix);
    return folder + candidate;
}
namespace {

// Tries create(candidate) with name, "Copy of " + name, ... until one does
// not fail with EEXIST. create returns 0 or an error number.
Result<NarrowString> TakeFreeName(const NarrowString& folder, const NarrowString& name,
                                  const std::function<int(const NarrowString&)>& create)
{
    NarrowString candidate = NarrowString(kBackupPrefix) + name;
    for (;;) {
        const NarrowString path = folder + candidate;
        const int error = create(path);
        if (error == 0) {
            if (Status synced = SyncFolder(folder); !synced)
                return synced;
            return path;
        }
        if (error != EEXIST)
            return Status::Failure("cannot create " + path + ": " + ErrnoText(error));
        candidate.insert(0, kBackupPrefix);
    }
}

// Errors of link() that mean the file system has no hard links for this file.
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK; }

// Moves a finished copy to a name that must be free, or fails with EEXIST.
int MoveToFreeName(const NarrowString& from, const NarrowString& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: link and unlink
    // take the name just as safely.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

Result<NarrowString> LinkAsBackup(const NarrowString& path, const NarrowString& folder, const NarrowString& name)
{
    bool noHardLinks = false;
    Result<NarrowString> linked = TakeFreeName(folder, name, [&](const NarrowString& candidate) {
        if (::link(path.c_str(), candidate.c_str()) == 0)
            return 0;
        const int error = errno;
        noHardLinks = NoHardLinks(error);
        return error;
    });
    if (!linked && noHardLinks)
        return CopyAsBackup(path, folder, name);
    return linked;
}

Status UndoArchiveBackup(const NarrowString& backupPath, const NarrowString& archivePath, bool archiveReplaced)
{
    if (archiveReplaced)
        return RenameDurably(backupPath, archivePath);
    if (::unlink(backupPath.c_str()) != 0)
        return Status::Failure("cannot remove " + backupPath + ": " + ErrnoText(errno));
    return SyncFolder(FolderOf(archivePath));
}

Result<NarrowString> CopyAsBackup(const NarrowString& path, const NarrowString& folder, const NarrowString& name)
{
    UniqueFd source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!source.valid() || ::fstat(source.get(), &info) != 0)
        return Status::Failure("cannot open " + path + ": " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure(path + " is not a regular file");

    NarrowString temporary = folder + ".copy-XXXXXX";
    UniqueFd target(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!target.valid())
        return Status::Failure("cannot create a file in " + folder + ": " + ErrnoText(errno));

    Status copied = CopyContent(source.get(), target.get());
    if (copied && ::fchmod(target.get(), info.st_mode & 07777) != 0)
        copied = Status::Failure("cannot set permissions: " + ErrnoText(errno));
    if (copied && ::fsync(target.get()) != 0)
        copied = Status::Failure("cannot write: " + ErrnoText(errno));
    if (copied && !target.Close())
        copied = Status::Failure("cannot write: " + ErrnoText(errno));
    if (!copied) {
        ::unlink(temporary.c_str());
        return Status::Failure("cannot copy " + path + " to " + folder + ": " + copied.message());
    }
    Result<NarrowString> moved =
        TakeFreeName(folder, name, [&](const NarrowString& candidate) { return MoveToFreeName(temporary, candidate); });
    if (!moved)
        ::unlink(temporary.c_str());
    return moved;
}

} // namespace vorlane
