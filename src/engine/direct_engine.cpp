#include "engine/direct_engine.h"

#include "plan/prefix_deletion.h"
#include "sys/file_ops.h"
#include "sys/unique_fd.h"
#include "zip/zip_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace vorlane {
namespace {

class DirectRewrite : public ArchiveRewrite {
public:
    DirectRewrite(ArchiveTask task, StageObserver& observer) : m_task(std::move(task)), m_observer(observer) {}

    std::vector<RunStage> RewriteStages() override
    {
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
        UniqueFd source(::open(m_task.archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat info {};
        if (!source.valid() || ::fstat(source.get(), &info) != 0)
            return Status::Failure("cannot open " + m_task.archivePath + ": " + ErrnoText(errno));
        if (!S_ISREG(info.st_mode))
            return Status::Failure(m_task.archivePath + " is not a regular file");
        const PrefixMatcher matcher(m_task.deletePrefixes);
        const Result<RewriteFigures> figures = RewriteArchive(
            source.get(), m_task.newArchive, [&matcher](std::string_view name) { return matcher.SelectsFile(name); },
            [this] { return m_observer.CancelRequested(); });
        if (!figures)
            return Status::Failure("cannot rewrite " + m_task.archivePath + ": " + figures.message());
        m_figures = {figures->entriesRemoved, figures->bytesRemoved};
        return Status::Ok();
    }

    const ArchiveTask m_task;
    StageObserver& m_observer;
    ArchiveFigures m_figures;
};

} // namespace

Result<std::unique_ptr<ArchiveRewrite>> DirectEngine::Begin(ArchiveTask task, StageObserver& observer)
{
    return std::unique_ptr<ArchiveRewrite>(std::make_unique<DirectRewrite>(std::move(task), observer));
}

} // namespace vorlane
