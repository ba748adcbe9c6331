/*
 * Walks folders through descriptors, so that children are opened, examined and removed relative to
 * their open parent. Opening and removing are first tried with the permissions as they are; only
 * after EACCES or EPERM are owner rights added and the call tried again. A folder whose mode was
 * changed carries its old mode in the object, and the destructor puts it back through the
 * descriptor.
 */
#include "sys/open_folder.h"

#include "sys/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace vorlane {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool RefusedForRights(int errorCode) { return errorCode == EACCES || errorCode == EPERM; }

} // namespace

OpenFolder::OpenFolder(UniqueFd fd, std::optional<mode_t> modeToRestore)
    : m_fd(std::move(fd)), m_modeToRestore(modeToRestore)
{
}

OpenFolder::~OpenFolder()
{
    // A moved-from optional still holds its value, so the descriptor has to tell whether this
    // object still owns the restore.
    if (m_fd.valid() && m_modeToRestore)
        ::fchmod(m_fd.get(), *m_modeToRestore);
}

SystemResult<OpenFolder> OpenFolder::Open(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), kFolderFlags));
    if (fd.valid())
        return OpenFolder(std::move(fd), std::nullopt);
    int errorCode = errno;
    struct stat info {};
    if (!RefusedForRights(errorCode) || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return SystemError{errorCode};
    if (::chmod(path.c_str(), info.st_mode | S_IRWXU) != 0)
        return SystemError{errorCode};
    fd = UniqueFd(::open(path.c_str(), kFolderFlags));
    if (!fd.valid()) {
        errorCode = errno;
        ::chmod(path.c_str(), info.st_mode & 07777);
        return SystemError{errorCode};
    }
    return OpenFolder(std::move(fd), info.st_mode & 07777);
}

SystemResult<OpenFolder> OpenFolder::OpenChild(const std::string& name)
{
    UniqueFd fd(::openat(m_fd.get(), name.c_str(), kFolderFlags));
    if (fd.valid())
        return OpenFolder(std::move(fd), std::nullopt);
    int errorCode = errno;
    if (!RefusedForRights(errorCode))
        return SystemError{errorCode};
    // Either this folder may not be searched or the child may not be read.
    struct stat info {};
    if (!MakeUsable() || ::fstatat(m_fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode)) {
        return SystemError{errorCode};
    }
    // The child is tried again before its own mode is touched, because a missing search right on
    // this folder may have been the only obstacle.
    fd = UniqueFd(::openat(m_fd.get(), name.c_str(), kFolderFlags));
    if (fd.valid())
        return OpenFolder(std::move(fd), std::nullopt);
    if (::fchmodat(m_fd.get(), name.c_str(), info.st_mode | S_IRWXU, 0) != 0)
        return SystemError{errorCode};
    fd = UniqueFd(::openat(m_fd.get(), name.c_str(), kFolderFlags));
    if (!fd.valid()) {
        errorCode = errno;
        // The old mode goes back where it can; the failed open is what is reported.
        [[maybe_unused]] const int restored = ::fchmodat(m_fd.get(), name.c_str(), info.st_mode & 07777, 0);
        return SystemError{errorCode};
    }
    return OpenFolder(std::move(fd), info.st_mode & 07777);
}

// A duplicate shares its read offset with m_fd, so the rewind is what lets a second call list from
// the start. Entries are appended, and those found before a failure stay in the vector.
bool OpenFolder::ReadEntries(std::vector<FolderEntry>& entries)
{
    // The stream gets its own descriptor; this one stays for the entries.
    UniqueFd own(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!own.valid())
        return false;
    const DirPtr dir(::fdopendir(own.get()));
    if (!dir)
        return false;
    // From here closedir closes the descriptor, so own must give it up or it would be closed
    // twice.
    own.release();
    ::rewinddir(dir.get());
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr)
            return errno == 0;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not report a type; an entry that cannot be examined then counts as
        // no folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(m_fd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back({std::string(name), isFolder});
    }
}

bool OpenFolder::Remove(const std::string& name, bool isFolder)
{
    const int flags = isFolder ? AT_REMOVEDIR : 0;
    if (::unlinkat(m_fd.get(), name.c_str(), flags) == 0)
        return true;
    if (!RefusedForRights(errno) || !MakeUsable())
        return false;
    return ::unlinkat(m_fd.get(), name.c_str(), flags) == 0;
}

bool OpenFolder::MakeUsable()
{
    struct stat info {};
    if (::fstat(m_fd.get(), &info) != 0)
        return false;
    if ((info.st_mode & S_IRWXU) == S_IRWXU)
        return true;
    if (::fchmod(m_fd.get(), info.st_mode | S_IRWXU) != 0)
        return false;
    // The first saved mode wins: after Open has turned 0500 into 0700, a later change must not
    // replace 0500 as the mode to restore.
    if (!m_modeToRestore)
        m_modeToRestore = info.st_mode & 07777;
    return true;
}

} // namespace vorlane
