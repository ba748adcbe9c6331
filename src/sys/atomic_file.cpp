#include "sys/atomic_file.h"

#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane {
namespace {

constexpr int kNameAttempts = 100;

NarrowString WithSeparator(NarrowString folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Unnamed files can be named later only through /proc.
bool CanNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

NarrowString ShownFolder(const NarrowString& folder) { return folder.empty() ? NarrowString(".") : folder; }

} // namespace

Result<AtomicFile> AtomicFile::Create(const NarrowString& folderPath, mode_t mode)
{
    NarrowString folder = WithSeparator(folderPath);
    UniqueFd fd;
    NarrowString path;
    if (CanNameUnnamedFiles())
        fd = UniqueFd(::open(ShownFolder(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        path = folder + NarrowString(kWorkFilePrefix) + "XXXXXX";
        fd = UniqueFd(::mkostemp(path.data(), O_CLOEXEC));
        if (!fd.valid())
            return Status::Failure(std::string(kCannotCreateFileIn) + ShownFolder(folder) + ": " + ErrnoText(errno));
    }
    AtomicFile file(std::move(folder), std::move(fd), std::move(path));
    if (::fchmod(file.fd(), mode) != 0)
        return Status::Failure(std::string(kCannotSetNewFileMode) + ShownFolder(file.m_folder) + ": " +
                               ErrnoText(errno));
    return file;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_fd(std::move(other.m_fd))
    , m_path(std::exchange(other.m_path, {}))
    , m_synced(other.m_synced)
{
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_folder = std::move(other.m_folder);
        m_fd = std::move(other.m_fd);
        m_path = std::exchange(other.m_path, {});
        m_synced = other.m_synced;
    }
    return *this;
}

Status AtomicFile::Write(std::string_view bytes)
{
    m_synced = false;
    if (!WriteAll(m_fd.get(), bytes))
        return Status::Failure(std::string(kCannotWriteNewFile) + ShownFolder(m_folder) + ": " + ErrnoText(errno));
    return Status::Ok();
}

Status AtomicFile::CopyFrom(int from)
{
    m_synced = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, m_fd.get(), nullptr, 1 << 30, 0);
        if (copied == 0)
            return Status::Ok();
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return Status::Failure(std::string(kCannotCopyIntoNewFile) + ShownFolder(m_folder) + ": " + ErrnoText(errno));
    }
    if (Status copied = CopyContent(from, m_fd.get()); !copied)
        return Status::Failure(std::string(kCannotCopyIntoNewFile) + ShownFolder(m_folder) + ": " + copied.message());
    return Status::Ok();
}

Status AtomicFile::Sync()
{
    if (m_synced)
        return Status::Ok();
    if (::fsync(m_fd.get()) != 0)
        return Status::Failure(std::string(kCannotWriteNewFile) + ShownFolder(m_folder) + ": " + ErrnoText(errno));
    m_synced = true;
    return Status::Ok();
}

StepResult AtomicFile::Commit(const NarrowString& target, CommitMode mode)
{
    if (!m_fd.valid())
        return StepResult::NotDone(Status::Failure(std::string(kNoFileToPut) + target));
    if (Status synced = Sync(); !synced)
        return StepResult::NotDone(Status::Failure(synced.message() + " (for " + target + ")"));
    StepResult placed = Place(target, mode);
    if (!placed.Happened())
        return placed;
    m_path.clear();
    m_fd = UniqueFd();
    if (Status synced = SyncFolder(m_folder); !synced)
        return StepResult::NotDurable(Status::Failure(target + std::string(kWasWrittenBut) + synced.message()));
    return StepResult::Done();
}

StepResult AtomicFile::Place(const NarrowString& target, CommitMode mode)
{
    auto failed = [&target](int error) {
        return StepResult::NotDone(Status::Failure(std::string(kCannotCreate) + " " + target + ": " + ErrnoText(error)),
                                   error);
    };
    if (m_path.empty()) {
        const NarrowString self = "/proc/self/fd/" + std::to_string(m_fd.get());
        if (mode == CommitMode::NoReplace) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return failed(errno);
            return StepResult::Done();
        }
        // A private name first, then one rename over the target.
        for (int attempt = 0; attempt < kNameAttempts && m_path.empty(); ++attempt) {
            const NarrowString candidate = m_folder + NarrowString(kWorkFilePrefix) + RandomEnding();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_path = candidate;
            else if (errno != EEXIST)
                return failed(errno);
        }
        if (m_path.empty())
            return failed(EEXIST);
    }
    if (mode == CommitMode::Replace) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return failed(errno);
        return StepResult::Done();
    }
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return StepResult::Done();
    if (errno != EINVAL && errno != ENOSYS)
        return failed(errno);
    // A file system that cannot rename without replacing: a link takes the
    // name just as safely, and the private name goes after it.
    if (::link(m_path.c_str(), target.c_str()) != 0)
        return failed(errno);
    if (::unlink(m_path.c_str()) != 0)
        return StepResult::NotDurable(Status::Failure(target + std::string(kWasWrittenBut) +
                                                      std::string(kCannotRemove) + " " + m_path + ": " +
                                                      ErrnoText(errno)));
    return StepResult::Done();
}

void AtomicFile::Discard()
{
    m_fd = UniqueFd();
    if (!m_path.empty()) {
        // Best effort: a name left behind is removed by the kit's recovery.
        static_cast<void>(::unlink(m_path.c_str()));
        m_path.clear();
    }
}

} // namespace vorlane
