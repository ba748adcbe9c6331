#include "engine/direct_engine.h"

#include "engine/backup_names.h"
#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "plan/prefix_deletion.h"
#include "sys/file_ops.h"
#include "sys/unique_fd.h"
#include "zip/zip_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace vorlane {
namespace {

// Hidden names of new archives being written; only this engine makes them.
constexpr std::string_view kNewArchivePrefix = ".updateSite-direct-";
constexpr int kNameAttempts = 100;

NarrowString RandomEnding()
{
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return {};
    NarrowString text;
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// The new archive while it is written in the kit folder. Unnamed where the
// system can make such a file and name it later (a kill during the writing
// then leaves nothing behind); else under a private unique name.
class NewArchiveFile {
public:
    // A run killed between naming its new archive and renaming it over
    // updateSite.zip leaves the file; under the kit lock no other run is
    // writing one, so the next run removes them (regular files of this
    // user only, links and folders of that name stay).
    static void SweepLeftovers(const NarrowString& folder)
    {
        UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid())
            return;
        std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd.get()), ::closedir);
        if (!listing)
            return;
        const int dirFd = fd.release();
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string_view name = entry->d_name;
            struct stat info {};
            if (name.starts_with(kNewArchivePrefix) &&
                ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
                info.st_uid == ::geteuid())
                ::unlinkat(dirFd, entry->d_name, 0);
        }
    }

    Status Create(const NarrowString& folder)
    {
        m_folder = folder;
        if (::access("/proc/self/fd", X_OK) == 0) {
            m_fd = UniqueFd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (m_fd.valid())
                return Status::Ok();
        }
        NarrowString path = folder + NarrowString(kNewArchivePrefix) + "XXXXXX";
        m_fd = UniqueFd(::mkostemp(path.data(), O_CLOEXEC));
        if (!m_fd.valid())
            return Status::Failure("cannot create a file in " + folder + ": " + ErrnoText(errno));
        m_path = std::move(path);
        return Status::Ok();
    }

    int fd() const { return m_fd.get(); }
    const NarrowString& path() const { return m_path; }

    // Gives an unnamed file a free private name, made in the same step that
    // takes it.
    Status Name()
    {
        if (!m_path.empty())
            return Status::Ok();
        const NarrowString self = "/proc/self/fd/" + std::to_string(m_fd.get());
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const NarrowString ending = RandomEnding();
            if (ending.empty())
                return Status::Failure("no random name for the new archive: " + ErrnoText(errno));
            const NarrowString candidate = m_folder + NarrowString(kNewArchivePrefix) + ending;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_path = candidate;
                return Status::Ok();
            }
            if (errno != EEXIST)
                return Status::Failure("cannot name the new archive in " + m_folder + ": " + ErrnoText(errno));
        }
        return Status::Failure("no free name for the new archive in " + m_folder);
    }

    // The file now has another name; nothing to remove any more.
    void Release()
    {
        m_path.clear();
        m_fd = UniqueFd();
    }

    Status Discard()
    {
        m_fd = UniqueFd();
        if (m_path.empty())
            return Status::Ok();
        const NarrowString path = std::exchange(m_path, {});
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return Status::Failure("cannot remove " + path + ": " + ErrnoText(errno));
        return SyncFolder(m_folder);
    }

private:
    NarrowString m_folder;
    UniqueFd m_fd;
    NarrowString m_path;
};

// Names the kept entries whose data could not be checked.
std::string RecordsOnlyNote(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string note = std::string(kRecordsOnlyNote);
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        note += "\n     " + names[i];
    if (names.size() > kShown)
        note += "\n     and " + std::to_string(names.size() - kShown) + " more";
    return note;
}

class DirectRewrite : public ArchiveRewrite {
public:
    DirectRewrite(ArchiveTask task, DirectEngineSettings settings, StageObserver& observer)
        : m_task(std::move(task)), m_settings(settings), m_observer(observer)
    {
    }

    std::vector<RunStage> RewriteStages() override
    {
        return {
            {kBackingUpStatus, [this] { return BackUpArchive(); }},
            {kWritingStatus, [this] { return WriteArchive(); }},
        };
    }

    std::vector<RunStage> ClosingStages() override { return {}; }

    void PutBack(std::string& problems) override
    {
        auto note = [&problems](const Status& status) {
            if (!status)
                problems += "\n     " + status.message();
        };
        note(m_newArchive.Discard());
        if (m_archiveBackup.empty())
            return;
        note(UndoArchiveBackup(m_archiveBackup, m_task.archivePath, m_archiveReplaced));
        m_archiveBackup.clear();
        m_archiveReplaced = false;
    }

    // Everything this engine makes is in the kit folder.
    std::string RemoveLeftovers() override { return {}; }

    ArchiveFigures Figures() const override { return {m_archiveBackup, m_removedEntries, m_removedBytes, m_note}; }

private:
    Status BackUpArchive()
    {
        Result<NarrowString> backup = LinkAsBackup(m_task.archivePath, m_task.kitFolder, NarrowString(kArchiveName));
        if (!backup)
            return backup.status();
        m_archiveBackup = std::move(backup).value();
        return Status::Ok();
    }

    Status WriteArchive()
    {
        UniqueFd source(::open(m_task.archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat info {};
        if (!source.valid() || ::fstat(source.get(), &info) != 0)
            return Status::Failure("cannot open " + m_task.archivePath + ": " + ErrnoText(errno));
        if (!S_ISREG(info.st_mode))
            return Status::Failure(m_task.archivePath + " is not a regular file");
        NewArchiveFile::SweepLeftovers(m_task.kitFolder);
        if (Status created = m_newArchive.Create(m_task.kitFolder); !created)
            return created;
        // The new archive takes the original's permissions, and its owner
        // where this user may give it (an administrator trimming someone's kit).
        if (::fchmod(m_newArchive.fd(), info.st_mode & 07777) != 0)
            return Status::Failure("cannot set the new archive's permissions: " + ErrnoText(errno));
        if (::fchown(m_newArchive.fd(), info.st_uid, info.st_gid) != 0 && errno != EPERM)
            return Status::Failure("cannot set the new archive's owner: " + ErrnoText(errno));

        const PrefixMatcher matcher(m_task.deletePrefixes);
        RewriteOptions options;
        options.removes = [&matcher](std::string_view name) { return matcher.SelectsFile(name); };
        options.stop = [this] { return m_observer.CancelRequested(); };
        options.progress = [this](std::uint64_t done, std::uint64_t total) { m_observer.ReportBytes(done, total); };
        options.verify = m_settings.verify;
        options.threads = m_settings.threads;
        const Result<RewriteFigures> figures = RewriteArchive(source.get(), m_newArchive.fd(), options);
        if (!figures)
            return Status::Failure("cannot rewrite " + m_task.archivePath + ": " + figures.message());
        m_removedEntries = figures->entriesRemoved;
        m_removedBytes = figures->bytesRemoved;
        m_note = RecordsOnlyNote(figures->verification.recordsOnly);

        if (::fsync(m_newArchive.fd()) != 0)
            return Status::Failure("cannot write the new archive: " + ErrnoText(errno));
        if (Status named = m_newArchive.Name(); !named)
            return named;
        if (::rename(m_newArchive.path().c_str(), m_task.archivePath.c_str()) != 0)
            return Status::Failure("cannot rename " + m_newArchive.path() + " to " + m_task.archivePath + ": " +
                                   ErrnoText(errno));
        m_archiveReplaced = true;
        m_newArchive.Release();
        return SyncFolder(m_task.kitFolder);
    }

    const ArchiveTask m_task;
    const DirectEngineSettings m_settings;
    StageObserver& m_observer;
    NewArchiveFile m_newArchive;
    NarrowString m_archiveBackup;
    bool m_archiveReplaced = false;
    std::uint64_t m_removedEntries = 0;
    std::uint64_t m_removedBytes = 0;
    std::string m_note;
};

} // namespace

Result<std::unique_ptr<ArchiveRewrite>> DirectEngine::Begin(ArchiveTask task, StageObserver& observer)
{
    return std::unique_ptr<ArchiveRewrite>(std::make_unique<DirectRewrite>(std::move(task), m_settings, observer));
}

} // namespace vorlane
