/*
 * Rewrites the archive in one pass inside the process, leaving out the entries that the delete
 * prefixes select. The run first takes the backup name, then WriteArchive fills the run's new
 * file, and the run puts that file in place. Figures has real values only after WriteArchive has
 * succeeded. The observer is asked for cancellation and told of progress through callbacks handed
 * to the rewrite.
 */
#include "engine/direct_engine.h"

#include "engine/engine_texts.h"
#include "plan/prefix_deletion.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"
#include "zip/zip_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace vorlane {
namespace {

// Names the kept entries whose data could not be checked.
std::string RecordsOnlyNote(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string note = std::string(kRecordsOnlyNote);
    // With 12 names, ten are listed and the last line says "and 2 more".
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        note += std::string(kListedNameIndent) + names[i];
    if (names.size() > kShown)
        note += std::string(kMoreNamesBefore) + std::to_string(names.size() - kShown) + std::string(kMoreNamesAfter);
    return note;
}

class DirectRewrite : public ArchiveRewrite {
public:
    DirectRewrite(ArchiveTask task, DirectEngineSettings settings, StageObserver& observer)
        : m_task(std::move(task)), m_settings(std::move(settings)), m_observer(observer)
    {
    }

    std::vector<RunStage> RewriteStages() override
    {
        // The first stage has no work of its own: its KitStep makes the run take the backup name.
        // The second stage's work captures this object, which must therefore outlive the returned
        // stages.
        return {
            {kBackingUpStatus, [] { return Status::Ok(); }, KitStep::BackUpArchive},
            {kWritingStatus, [this] { return WriteArchive(); }, KitStep::PlaceArchive},
        };
    }

    std::vector<RunStage> ClosingStages() override { return {}; }

    // Everything this engine makes is the new archive the run gave it.
    Status RemoveLeftovers() override { return Status::Ok(); }

    ArchiveFigures Figures() const override { return m_figures; }

private:
    Status WriteArchive()
    {
        // Declared outside the branch so that a descriptor opened here stays open until the
        // rewrite returns; one that came with the task is only borrowed and is not closed here.
        UniqueFd opened;
        if (m_task.archive < 0) {
            // O_NOFOLLOW refuses a link in the archive's place, and O_NONBLOCK keeps the open from
            // waiting on a FIFO, which the regular file check below then rejects.
            opened = UniqueFd(::open(m_task.archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            struct stat info {};
            if (!opened.valid() || ::fstat(opened.get(), &info) != 0)
                return Status::Failure(std::string(kCannotOpen) + " " + m_task.archivePath + ": " + ErrnoText(errno));
            if (!S_ISREG(info.st_mode))
                return Status::Failure(m_task.archivePath + std::string(kIsNotRegularFile));
        }
        const int source = m_task.archive < 0 ? opened.get() : m_task.archive;
        const PrefixMatcher matcher(m_task.deletePrefixes);
        RewriteOptions options;
        // Holds the matcher by reference, which works because the options are used only within
        // this call.
        options.removes = [&matcher](std::string_view name) { return matcher.SelectsFile(name); };
        options.stop = [this] { return m_observer.CancelRequested(); };
        options.progress = [this](std::uint64_t done, std::uint64_t total) { m_observer.ReportBytes(done, total); };
        options.verify = m_settings.verify;
        options.hash = m_task.hashNewArchive;
        options.threads = m_settings.threads;
        options.afterPiece = m_settings.afterPiece;
        // Not synced here: the run's commit syncs it, while writeback has long begun.
        const Result<RewriteFigures> figures =
            m_task.directory ? RewriteArchive(source, *m_task.directory, m_task.newArchive, options)
                             : RewriteArchive(source, m_task.newArchive, options);
        if (!figures)
            return Status::Failure(std::string(kCannotRewrite) + m_task.archivePath + ": " + figures.message());
        // Filled by position, so the order must match the fields of ArchiveFigures. A failed
        // rewrite returns earlier and leaves the zeros and empty texts.
        m_figures = {figures->entriesRemoved, figures->bytesRemoved,
                     RecordsOnlyNote(UnverifiedLabels(figures->verification.unverified)), figures->pieceDigest,
                     figures->archiveSize};
        return Status::Ok();
    }

    const ArchiveTask m_task;
    const DirectEngineSettings m_settings;
    // Kept by reference: the observer must live as long as the rewrite may run.
    StageObserver& m_observer;
    ArchiveFigures m_figures;
};

} // namespace

Result<std::unique_ptr<ArchiveRewrite>> DirectEngine::Begin(ArchiveTask task, StageObserver& observer)
{
    // The settings are copied, so the rewrite does not depend on the engine staying alive. Nothing
    // is opened yet; a missing archive shows only in the writing stage.
    return std::unique_ptr<ArchiveRewrite>(std::make_unique<DirectRewrite>(std::move(task), m_settings, observer));
}

} // namespace vorlane
