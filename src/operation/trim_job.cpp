#include "operation/trim_job.h"

#include "engine/backup_names.h"
#include "manifest/kit.h"
#include "operation/kit_lock.h"
#include "operation/run_record.h"
#include "plan/planning.h"
#include "sys/file_ops.h"

#include <unistd.h>

#include <cerrno>

namespace vorlane {
namespace {

class JobRun {
public:
    JobRun(TrimJobInput& input, ArchiveEngine& engine, StageObserver& observer)
        : m_input(input)
        , m_engine(engine)
        , m_observer(observer)
        , m_archivePath(input.kitFolder + NarrowString(kArchiveName))
        , m_manifestPath(input.kitFolder + NarrowString(kManifestName))
    {
        m_result.engine = engine.Kind();
    }

    TrimJobResult Go()
    {
        // Both refusals come before anything is done: the kit is not touched.
        Result<KitLock> lock = KitLock::TryAcquire(m_input.kitFolder);
        if (!lock)
            return Refuse(JobStatus::KitBusy, lock.status());
        if (Status unchanged = CheckKitUnchanged(m_input.fingerprint, m_manifestPath, m_archivePath); !unchanged)
            return Refuse(JobStatus::KitChanged, unchanged);

        if (!Enter(kDeterminingStatus))
            return Cancelled(kDeterminingStatus, "before");
        m_result.deletePrefixes = PlanDeletePrefixes(m_input.allFeatures, m_input.selectedIds);
        Result<std::unique_ptr<ArchiveRewrite>> begun =
            m_engine.Begin(ArchiveTask{m_input.kitFolder, m_archivePath, m_result.deletePrefixes}, m_observer);
        if (!begun)
            return Refuse(JobStatus::Failed, begun.status());
        m_rewrite = std::move(begun).value();

        std::vector<RunStage> stages = m_rewrite->RewriteStages();
        stages.push_back({kCopyingStatus, [this] { return BackUpManifest(); }});
        stages.push_back({kModifyingStatus, [this] { return EditManifest(); }});
        for (RunStage& closing : m_rewrite->ClosingStages())
            stages.push_back(std::move(closing));
        for (const RunStage& stage : stages) {
            if (!Enter(stage.statusText))
                return Cancelled(stage.statusText, "before");
            // An engine that stops inside a stage when asked fails it; the
            // run was cancelled all the same.
            if (const Status done = stage.work(); !done)
                return m_observer.CancelRequested() ? Cancelled(stage.statusText, "during")
                                                    : Failed(stage.statusText, done);
        }
        m_observer.AdvanceStage(std::string(kCompleteStatus));

        const ArchiveFigures figures = m_rewrite->Figures();
        m_result.status = JobStatus::Completed;
        m_result.archiveBackup = figures.archiveBackup;
        m_result.manifestBackup = m_manifestBackup;
        m_result.entriesRemoved = figures.entriesRemoved;
        m_result.bytesRemoved = figures.bytesRemoved;
        m_result.note = figures.note;
        m_result.editedManifest = std::move(m_input.manifest);
        return std::move(m_result);
    }

private:
    // False when the observer asks to stop before the stage.
    bool Enter(std::string_view stage)
    {
        if (m_observer.CancelRequested())
            return false;
        m_observer.AdvanceStage(std::string(stage));
        return true;
    }

    Status BackUpManifest()
    {
        const NarrowString folder = FolderOf(m_manifestPath);
        Result<NarrowString> backup = CopyAsBackup(m_manifestPath, folder, m_manifestPath.substr(folder.size()));
        if (!backup)
            return backup.status();
        m_manifestBackup = std::move(backup).value();
        return Status::Ok();
    }

    Status EditManifest()
    {
        // The job's own copy: the front end's document is never touched.
        for (const WideString& id : m_input.selectedIds) {
            // An id that is gone would leave the manifest naming files the archive no longer has.
            if (!RemoveFirstMatch(m_input.manifest,
                                  u".//install/installfeature[@id = " + XPathStringLiteral(id) + u"]"))
                return Status::Failure("the manifest has no installfeature " + WideToNarrow(id) + " to remove");
        }
        Status saved = SaveXmlDocument(m_input.manifest, m_manifestPath);
        // A failed save leaves the manifest as it was.
        m_manifestReplaced = saved.ok();
        if (!saved)
            return saved;
        return RecordThisRun();
    }

    // The record that lets a restore take this run's backups back; written
    // whole or not at all, and removed again when the run is put back.
    Status RecordThisRun()
    {
        std::vector<RemovedFeature> removed;
        for (std::size_t i = 0; i < m_input.selectedIds.size(); ++i)
            removed.push_back({m_input.selectedIds[i],
                               i < m_input.selectedNames.size() ? m_input.selectedNames[i] : m_input.selectedIds[i]});
        const NarrowString archiveBackup = m_rewrite->Figures().archiveBackup;
        if (Status recorded =
                RecordRun(m_archivePath, archiveBackup, m_manifestPath, m_manifestBackup, std::move(removed));
            !recorded)
            return Status::Failure("cannot record the run for a later restore: " + recorded.message());
        m_record = m_input.kitFolder + RunRecordName(archiveBackup.substr(FolderOf(archiveBackup).size()));
        return Status::Ok();
    }

    // Undoes what the run did, newest first; what could not be undone is
    // appended to problems.
    void PutKitBack(std::string& problems)
    {
        if (!m_record.empty() && ::unlink(m_record.c_str()) != 0)
            problems += "\n     cannot remove " + m_record + ": " + ErrnoText(errno);
        if (!m_manifestBackup.empty()) {
            Status back = Status::Ok();
            if (m_manifestReplaced)
                back = RenameDurably(m_manifestBackup, m_manifestPath);
            else if (::unlink(m_manifestBackup.c_str()) != 0)
                back = Status::Failure("cannot remove " + m_manifestBackup + ": " + ErrnoText(errno));
            if (!back)
                problems += "\n     " + back.message();
        }
        if (m_rewrite)
            m_rewrite->PutBack(problems);
    }

    std::string AfterPutBack()
    {
        std::string problems;
        PutKitBack(problems);
        std::string text =
            problems.empty() ? std::string(kKitLeftAsItWas) : "The kit could not be put back completely:" + problems;
        if (m_rewrite)
            if (const std::string leftovers = m_rewrite->RemoveLeftovers(); !leftovers.empty())
                text += "\n" + leftovers;
        return text;
    }

    TrimJobResult Failed(std::string_view stage, const Status& why)
    {
        const std::string text = AfterPutBack();
        return Refuse(JobStatus::Failed,
                      Status::Failure("Failed at \"" + std::string(stage) + "\":\n" + why.message() + "\n\n" + text));
    }

    // when: "before" the stage, or "during" it
    TrimJobResult Cancelled(std::string_view stage, std::string_view when)
    {
        const std::string text = AfterPutBack();
        return Refuse(JobStatus::Cancelled, Status::Failure("Cancelled " + std::string(when) + " \"" +
                                                            std::string(stage) + "\".\n\n" + text));
    }

    TrimJobResult Refuse(JobStatus status, Status why)
    {
        m_result.status = status;
        m_result.outcome = std::move(why);
        return std::move(m_result);
    }

    TrimJobInput& m_input;
    ArchiveEngine& m_engine;
    StageObserver& m_observer;
    const NarrowString m_archivePath;
    const NarrowString m_manifestPath;
    std::unique_ptr<ArchiveRewrite> m_rewrite;
    NarrowString m_manifestBackup;
    bool m_manifestReplaced = false;
    NarrowString m_record; // the run record, once written
    TrimJobResult m_result;
};

} // namespace

TrimJob::TrimJob(TrimJobInput input, std::unique_ptr<ArchiveEngine> engine)
    : m_input(std::move(input)), m_engine(std::move(engine))
{
}

TrimJobResult TrimJob::Run(StageObserver& observer) && { return JobRun(m_input, *m_engine, observer).Go(); }

} // namespace vorlane
