#include "sys/staged_folder.h"

#include "sys/directory_ops.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vorlane {
namespace {

// The folder in the area that becomes the target.
constexpr std::string_view kBuiltName = "new";

NarrowString ParentOf(const NarrowString& target)
{
    const NarrowString parent = FolderOf(target);
    return parent.empty() ? NarrowString("./") : parent;
}

StepResult NotDone(const NarrowString& target, int error)
{
    const std::string why = error == EEXIST ? std::string(kNotEmpty) : ErrnoText(error);
    return StepResult::NotDone(Status::Failure(std::string(kCannotCreate) + " " + target + ": " + why), error);
}

} // namespace

Result<StagedFolder> StagedFolder::Create(const NarrowString& target)
{
    Result<LockedDirectory> area = MakeLockedPrivateDirectory(ParentOf(target), kStagedFolderPrefix);
    if (!area)
        return area.status();
    NarrowString path = area->path + NarrowString(kBuiltName);
    if (::mkdir(path.c_str(), 0700) != 0) {
        const int error = errno;
        static_cast<void>(RemoveEmptyPrivateDirectory(area->path));
        return Status::Failure(std::string(kCannotCreate) + " " + path + ": " + ErrnoText(error));
    }
    return StagedFolder(target, std::move(area).value(), path + "/");
}

StagedFolder::StagedFolder(StagedFolder&& other) noexcept
    : m_target(std::move(other.m_target))
    , m_area{std::exchange(other.m_area.path, {}), std::move(other.m_area.lock)}
    , m_path(std::exchange(other.m_path, {}))
{
}

StagedFolder& StagedFolder::operator=(StagedFolder&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_area.path = std::exchange(other.m_area.path, {});
        m_area.lock = std::move(other.m_area.lock);
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

StepResult StagedFolder::Commit(mode_t mode)
{
    if (m_area.path.empty())
        return StepResult::NotDone(Status::Failure(std::string(kNoFileToPut) + m_target));
    const UniqueFd built(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!built.valid())
        return NotDone(m_path, errno);
    // A folder moves to another parent only while its owner may write it:
    // a read-only mode is given once it has its name. One sync of the file
    // system makes every file and folder in it durable at once, where a sync
    // of each would cost a wait per file.
    const mode_t bits = mode & 07777;
    if (::fchmod(built.get(), bits | S_IWUSR) != 0 || ::syncfs(built.get()) != 0)
        return StepResult::NotDone(Status::Failure(std::string(kCannotSync) + " " + m_path + ": " + ErrnoText(errno)));
    StepResult renamed = Rename();
    if (!renamed.Happened())
        return renamed;
    if ((bits & S_IWUSR) == 0 && ::fchmod(built.get(), bits) != 0)
        renamed =
            StepResult::NotDurable(Status::Failure(m_target + std::string(kWasMadeButPermissions) + ErrnoText(errno)));
    const NarrowString area = std::exchange(m_area.path, {});
    m_path.clear();
    // Best effort: an area left behind holds only its mark, and the next
    // sweep of the folder removes it.
    static_cast<void>(RemoveEmptyPrivateDirectory(area));
    m_area.lock = UniqueFd();
    if (Status synced = SyncFolder(ParentOf(m_target)); !synced && renamed.ok())
        return StepResult::NotDurable(Status::Failure(m_target + std::string(kWasMadeBut) + synced.message()));
    return renamed;
}

StepResult StagedFolder::Rename()
{
    const NarrowString from = m_path.substr(0, m_path.size() - 1);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) == 0)
        return StepResult::Done();
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system that cannot rename without replacing: an empty
        // folder takes the name first, and only an empty folder is replaced.
        if (::mkdir(m_target.c_str(), 0700) != 0 && errno != EEXIST)
            return NotDone(m_target, errno);
        error = EEXIST;
    }
    if (error != EEXIST)
        return NotDone(m_target, error);
    // The system replaces a folder only while it is empty, in the same step.
    if (::rename(from.c_str(), m_target.c_str()) == 0)
        return StepResult::Done();
    error = errno;
    return NotDone(m_target, error == ENOTEMPTY || error == ENOTDIR || error == EISDIR ? EEXIST : error);
}

void StagedFolder::Discard()
{
    if (m_area.path.empty())
        return;
    // Best effort: what cannot go now is swept by the next command.
    static_cast<void>(RemoveDirectoryTree(std::exchange(m_area.path, {}), DotFolders::Include));
    m_path.clear();
    m_area.lock = UniqueFd();
}

Status CheckNewFolderTarget(const NarrowString& target)
{
    struct stat parent {};
    if (::stat(ParentOf(target).c_str(), &parent) != 0)
        return Status::Failure(std::string(kCannotCreate) + " " + target + ": " + ErrnoText(errno));
    if (!S_ISDIR(parent.st_mode))
        return Status::Failure(std::string(kCannotCreate) + " " + target + ": " + ErrnoText(ENOTDIR));
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return errno == ENOENT ? Status::Ok()
                               : Status::Failure(std::string(kCannotCreate) + " " + target + ": " + ErrnoText(errno));
    if (!S_ISDIR(info.st_mode))
        return Status::Failure(std::string(kCannotCreate) + " " + target + ": " + std::string(kNotAFolder));
    const DirPtr dir(::opendir(target.c_str()));
    if (!dir)
        return Status::Failure(std::string(kCannotRead) + " " + target + ": " + ErrnoText(errno));
    while (const dirent* entry = ::readdir(dir.get()))
        if (std::string_view name = entry->d_name; name != "." && name != "..")
            return Status::Failure(std::string(kCannotCreate) + " " + target + ": " + std::string(kNotEmpty));
    return Status::Ok();
}

void RemoveAbandonedStagedFolders(const NarrowString& parent)
{
    RemoveAbandonedPrivateDirectories(parent, kStagedFolderPrefix);
}

} // namespace vorlane
