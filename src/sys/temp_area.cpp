#include "sys/temp_area.h"

#include "sys/directory_ops.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/system_path.h"
#include "sys/system_result.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// mkdtemp puts letters and digits in place of the six Xs.
constexpr std::string_view kUniqueEnding = "XXXXXX";
// Made in every private folder as it is created: a sweep removes only folders
// that hold it, so a folder of the same shape that is not ours (other programs
// name their temporary folders after themselves too) is never emptied.
constexpr const char* kAreaMark = kPrivateFolderMark.data();
// A new folder is lost to another run's sweep only in the moment before it
// is locked; a second or third try is all but certain to get one.
constexpr int kLockedFolderAttempts = 3;

bool IsUsableFolder(const char* path)
{
    struct stat info {};
    return path != nullptr && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path, W_OK | X_OK) == 0;
}

bool IsUniqueEnding(std::string_view text)
{
    return text.size() == kUniqueEnding.size() && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Locks the folder at name (relative to dirFd) without waiting. Succeeds only
// for a real folder of ours that nobody else holds and that is still at that
// name once locked: a sweep of another run may have removed it meanwhile.
// The result holds the lock.
SystemResult<UniqueFd> TryLock(int dirFd, const char* name)
{
    UniqueFd fd(::openat(dirFd, name, kFolderFlags));
    struct stat held {};
    if (!fd.valid() || ::fstat(fd.get(), &held) != 0)
        return SystemError{errno};
    if (held.st_uid != ::geteuid())
        return SystemError{EPERM};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return SystemError{errno};
    struct stat there {};
    if (::fstatat(dirFd, name, &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != held.st_dev ||
        there.st_ino != held.st_ino)
        return SystemError{ENOENT};
    return fd;
}

} // namespace

NarrowString TempRoot()
{
    const char* chosen = std::getenv("TMPDIR");
    if (!IsUsableFolder(chosen))
        chosen = IsUsableFolder("/tmp") ? "/tmp" : nullptr;
    if (chosen == nullptr)
        return {};
    NarrowString root = chosen;
    AddTrailingSeparator(root);
    return root;
}

Result<NarrowString> MakePrivateDirectory(const NarrowString& parent, std::string_view namePrefix)
{
    const std::optional<std::string> folder = ToSystemPath(parent);
    if (!folder || namePrefix.find('/') != std::string_view::npos || namePrefix.find('\0') != std::string_view::npos)
        return Status::Failure(std::string(kCannotMakePrivateFolder) + parent + "\": " + std::string(kInvalidName));
    std::string pattern = *folder;
    if (pattern.back() != '/')
        pattern += '/';
    pattern.append(namePrefix);
    pattern += kUniqueEnding;
    if (::mkdtemp(pattern.data()) == nullptr) {
        return Status::Failure(std::string(kCannotMakePrivateFolder) + *folder + "\": " + ErrnoText(errno));
    }
    const std::string mark = pattern + "/" + kAreaMark;
    const UniqueFd marked(::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!marked.valid()) {
        const int errorCode = errno;
        ::rmdir(pattern.c_str());
        return Status::Failure(std::string(kCannotMakePrivateFolder) + *folder + "\": " + ErrnoText(errorCode));
    }
    AddTrailingSeparator(pattern);
    return pattern;
}

Status RemoveEmptyPrivateDirectory(const NarrowString& folder)
{
    const std::optional<std::string> path = ToSystemPath(folder);
    if (!path)
        return Status::Failure(std::string(kCannotRemove) + " " + folder + ": " + std::string(kInvalidName));
    const std::string target = WithoutTrailingSeparators(*path);
    ::unlink((target + "/" + kAreaMark).c_str());
    if (::rmdir(target.c_str()) != 0)
        return Status::Failure(std::string(kCannotRemove) + " " + folder + ": " + ErrnoText(errno));
    return Status::Ok();
}

Result<UniqueFd> LockPrivateDirectory(const NarrowString& folder)
{
    const std::optional<std::string> path = ToSystemPath(folder);
    if (!path)
        return Status::Failure(std::string(kCannotLockFolder) + folder + "\": " + std::string(kInvalidName));
    // Without its trailing separator, so that a link there is not followed.
    const std::string target = WithoutTrailingSeparators(*path);
    SystemResult<UniqueFd> locked = TryLock(AT_FDCWD, target.c_str());
    if (locked)
        return std::move(*locked);
    const int errorCode = locked.errorCode();
    const std::string why = errorCode == EWOULDBLOCK ? std::string(kFolderInUse)
                            : errorCode == EPERM     ? std::string(kFolderNotOurs)
                                                     : ErrnoText(errorCode);
    return Status::Failure(std::string(kCannotLockFolder) + target + "\": " + why);
}

Result<LockedDirectory> MakeLockedPrivateDirectory(const NarrowString& parent, std::string_view namePrefix)
{
    Status refused = Status::Ok();
    for (int attempt = 0; attempt < kLockedFolderAttempts; ++attempt) {
        // A sweep of another run may take the new folder for abandoned before
        // its mark is in: that is tried again too.
        Result<NarrowString> folder = MakePrivateDirectory(parent, namePrefix);
        if (!folder) {
            refused = folder.status();
            continue;
        }
        Result<UniqueFd> locked = LockPrivateDirectory(*folder);
        if (locked)
            return LockedDirectory{std::move(folder).value(), std::move(locked).value()};
        refused = locked.status();
        // Holds only its mark if it is there at all.
        static_cast<void>(RemoveEmptyPrivateDirectory(*folder));
    }
    return refused;
}

void RemoveAbandonedPrivateDirectories(const NarrowString& root, std::string_view namePrefix)
{
    const std::optional<std::string> path = ToSystemPath(root);
    if (!path)
        return;
    const DirPtr dir(::opendir(path->c_str()));
    if (!dir)
        return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(namePrefix) && IsUniqueEnding(name.substr(namePrefix.size())))
            candidates.emplace_back(name);
    }
    const int rootFd = ::dirfd(dir.get());
    const std::string folder = WithoutTrailingSeparators(*path) + "/";
    for (const std::string& name : candidates) {
        struct stat info {};
        if (::fstatat(rootFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        // Held while the folder goes, so that no other sweep works on it too.
        // What cannot go now is swept again at the next start.
        const SystemResult<UniqueFd> lock = TryLock(rootFd, name.c_str());
        if (!lock)
            continue;
        struct stat mark {};
        if (::fstatat(lock->get(), kAreaMark, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode))
            static_cast<void>(RemoveDirectoryTree(folder + name, DotFolders::Include));
        else
            ::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR); // without the mark only an empty folder goes
    }
}

} // namespace vorlane
