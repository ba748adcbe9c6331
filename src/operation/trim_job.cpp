#include "operation/trim_job.h"

#include "engine/backup_names.h"
#include "manifest/kit.h"
#include "manifest/manifest_edit.h"
#include "operation/kit_journal.h"
#include "operation/kit_recovery.h"
#include "operation/kit_transaction.h"
#include "operation/operation_texts.h"
#include "operation/run_record.h"
#include "operation/trim_into_folder.h"
#include "plan/directory_selection.h"
#include "plan/planning.h"
#include "sys/atomic_file.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"
#include "zip/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <optional>

namespace vorlane {
namespace {

// The journal's names for the steps of a trim that change the kit.
constexpr std::string_view kStepArchiveBackup = "archive backup taken";
constexpr std::string_view kStepArchivePlaced = "new archive in place";
constexpr std::string_view kStepManifestBackup = "manifest backup taken";
constexpr std::string_view kStepManifestSaved = "edited manifest in place";

// A fingerprint made on a thread of its own while the run goes on, from a
// descriptor opened now (so it is of the file as it is now).
class PendingFingerprint {
public:
    void Start(UniqueFd fd, NarrowString path)
    {
        m_future = std::async(std::launch::async | std::launch::deferred,
                              [fd = std::make_shared<UniqueFd>(std::move(fd)), path = std::move(path)] {
                                  return FingerprintOfDescriptor(fd->get(), path);
                              });
    }
    bool Started() const { return m_future.valid(); }
    Result<FileFingerprint> Get() { return m_future.get(); }

private:
    std::future<Result<FileFingerprint>> m_future;
};

class TrimSteps {
public:
    TrimSteps(TrimJobInput& input, ArchiveEngine& engine, StageObserver& observer)
        : m_input(input)
        , m_engine(engine)
        , m_observer(observer)
        , m_archivePath(input.kitFolder + NarrowString(kArchiveName))
        , m_manifestPath(input.kitFolder + NarrowString(kManifestName))
        , m_deployFolder(FolderOf(m_manifestPath))
    {
        m_result.engine = engine.Kind();
    }

    TrimJobResult Go()
    {
        // Every refusal comes before anything is done: the kit is not touched.
        // Held to the end of the run.
        const TakenKit taken = TakeKit(m_input.kitFolder, &m_input.fingerprint);
        if (!taken.lock)
            return Refuse(taken.refusal, taken.why);

        if (!EnterStage(m_observer, kDeterminingStatus))
            return Cancelled(kDeterminingStatus, kBeforeStage);
        m_result.deletePrefixes = PlanDeletePrefixes(m_input.allFeatures, m_input.selectedIds);
        if (Status prepared = Prepare(); !prepared)
            return Failed(kDeterminingStatus, prepared);
        // The engine's own refusal, before anything is done.
        Result<std::unique_ptr<ArchiveRewrite>> begun =
            m_engine.Begin(ArchiveTask{m_input.kitFolder, m_archivePath, m_result.deletePrefixes,
                                       m_newArchive ? m_newArchive->fd() : -1, m_archive.get(), m_directory},
                           m_observer);
        if (!begun)
            return Refuse(JobStatus::Failed, begun.status());
        m_rewrite = std::move(begun).value();

        std::vector<RunStage> stages = m_rewrite->RewriteStages();
        // When nothing leaves the archive, the engine has nothing to write;
        // its stages carry only the archive's backup.
        if (m_keepArchive)
            for (RunStage& stage : stages)
                stage.work = [] { return Status::Ok(); };
        stages.push_back({kCopyingStatus, [this] { return BackUpManifest(); }});
        stages.push_back({kModifyingStatus, [this] { return EditManifest(); }});
        for (RunStage& closing : m_rewrite->ClosingStages())
            stages.push_back(std::move(closing));
        if (Status journalled = BeginJournal(stages); !journalled)
            return Failed(kDeterminingStatus, journalled);
        for (RunStage& stage : stages) {
            if (!EnterStage(m_observer, stage.statusText))
                return Cancelled(stage.statusText, kBeforeStage);
            // An engine that stops inside a stage when asked fails it; the
            // run was cancelled all the same.
            if (const Status done = RunStep(stage); !done)
                return m_observer.CancelRequested() ? Cancelled(stage.statusText, kDuringStage)
                                                    : Failed(stage.statusText, done);
        }
        if (Status recorded = RecordThisRun(); !recorded)
            return Failed(stages.back().statusText, recorded);
        // A journal left in place would have the next command finish a run
        // that this one reports; while it is still here, the run can be undone.
        StepResult removed = m_journal->Remove();
        if (!removed.Happened()) // once more, for an error that passes
            removed = m_journal->Remove();
        if (!removed.Happened())
            return Failed(stages.back().statusText, removed.status());
        m_observer.AdvanceStage(std::string(kCompleteStatus));

        const ArchiveFigures figures = m_rewrite->Figures();
        m_result.status = JobStatus::Completed;
        m_result.archiveBackup = m_archiveBackup;
        m_result.manifestBackup = m_manifestBackup;
        m_result.archiveKept = m_keepArchive;
        m_result.entriesRemoved = figures.entriesRemoved;
        m_result.bytesRemoved = figures.bytesRemoved;
        m_result.note = figures.note;
        if (m_keepArchive)
            m_result.note = std::string(kArchiveKept) + m_archiveBackup.substr(m_input.kitFolder.size()) +
                            std::string(kArchiveKeptEnd);
        m_result.editedManifest = std::move(m_input.manifest);
        return std::move(m_result);
    }

private:
    // Everything that comes before the journal and changes nothing in the
    // kit: what leaves the archive, the names the run will take, the file
    // for the new archive (unnamed, or under a private name).
    Status Prepare()
    {
        // Nothing leaves the archive: it keeps its bytes, and its backup is
        // a second name of the same file. An archive that holds no readable
        // directory fails at the engine's stage that reads it, with its
        // reason; a failed read stops the run here. The engine starts from
        // this descriptor and its directory: the plan's while the archive is
        // that file unchanged, else read here.
        Result<RunArchive> archive = ReuseOrOpenRunArchive(std::move(m_input.plannedArchive), m_archivePath);
        if (!archive)
            return archive.status();
        m_archive = std::move(archive->fd);
        m_directory = std::move(archive->directory);
        m_keepArchive = m_directory && !SelectsAnyEntry(*m_directory, m_result.deletePrefixes);
        m_archiveBackup = FreeBackupPath(m_input.kitFolder, NarrowString(kArchiveName));
        m_manifestBackup = FreeBackupPath(m_deployFolder, m_manifestPath.substr(m_deployFolder.size()));
        m_recordName = RunRecordName(m_archiveBackup.substr(m_input.kitFolder.size()));

        if (!m_keepArchive) {
            struct stat info {};
            if (::stat(m_archivePath.c_str(), &info) != 0)
                return Status::Failure(std::string(kCannotOpen) + " " + m_archivePath + ": " + ErrnoText(errno));
            Result<AtomicFile> file = AtomicFile::Create(m_input.kitFolder, info.st_mode & 07777);
            if (!file)
                return Status::Failure(std::string(kCannotMakeNewArchive) + file.message());
            // The new archive takes the original's owner where this user may
            // give it (an administrator trimming someone's kit).
            if (::fchown(file->fd(), info.st_uid, info.st_gid) != 0 && errno != EPERM)
                return Status::Failure(std::string(kCannotSetNewArchiveOwner) + ErrnoText(errno));
            m_newArchive = std::move(file).value();
        }
        return Status::Ok();
    }

    Status BeginJournal(const std::vector<RunStage>& stages)
    {
        const NarrowString& kit = m_input.kitFolder;
        JournalPlan plan;
        plan.operation = "trim";
        plan.commitName = m_recordName;
        for (const auto& [path, byContent] :
             {std::pair{m_archivePath, false}, std::pair{m_archiveBackup, false}, std::pair{m_manifestPath, true},
              std::pair{m_manifestBackup, false}, std::pair{kit + m_recordName, false}}) {
            Result<JournalName> now = NameNow(kit, path.substr(kit.size()), byContent);
            if (!now)
                return now.status();
            plan.names.push_back(std::move(now).value());
        }
        m_manifestBefore = {plan.names[2].size, plan.names[2].sha256, DigestKind::Whole};
        for (const RunStage& stage : stages)
            plan.steps.emplace_back(stage.statusText);
        Result<KitJournal> journal = KitJournal::Begin(kit, std::move(plan));
        if (!journal)
            return journal.status();
        m_journal = std::move(journal).value();

        // The original is hashed for the run record while the run goes on:
        // the file the engine reads, where the run has it open.
        UniqueFd original(m_archive.valid()
                              ? ::dup(m_archive.get())
                              : ::open(m_archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!original.valid())
            return Status::Failure(std::string(kCannotOpen) + " " + m_archivePath + ": " + ErrnoText(errno));
        m_archiveBefore.Start(std::move(original), m_archiveBackup);
        return Status::Ok();
    }

    // The engine's work for a stage, with the run's own step where the
    // stage carries one; each step is in the journal before the next.
    Status RunStep(RunStage& stage)
    {
        const bool place = stage.kitStep == KitStep::PlaceArchive && !m_keepArchive;
        if (stage.kitStep == KitStep::BackUpArchive)
            if (Status done = Journalled(BackUpAs(m_archivePath, m_archiveBackup), kStepArchiveBackup); !done)
                return done;
        if (Status done = stage.work(); !done)
            return done;
        if (!place)
            return Status::Ok();
        // An engine that read the new archive back hashed it then; else it is
        // hashed while its sync waits.
        if (const ArchiveFigures figures = m_rewrite->Figures(); !figures.newArchivePieceDigest.empty()) {
            m_archiveLeftKnown =
                FileFingerprint{figures.newArchiveSize, figures.newArchivePieceDigest, DigestKind::Pieces};
        } else {
            UniqueFd written(::dup(m_newArchive->fd()));
            if (!written.valid())
                return Status::Failure(std::string(kCannotReadNewArchive) + ErrnoText(errno));
            m_archiveLeft.Start(std::move(written), m_archivePath);
        }
        return Journalled(m_newArchive->Commit(m_archivePath, CommitMode::Replace), kStepArchivePlaced);
    }

    // A step that happened is in the journal, even when its sync failed (the
    // failure then stops the run, and the undo finds the step).
    Status Journalled(const StepResult& step, std::string_view name)
    {
        if (step.Happened())
            if (Status recorded = m_journal->Done(name); !recorded)
                return recorded;
        return step.status();
    }

    Status BackUpManifest() { return Journalled(CopyAs(m_manifestPath, m_manifestBackup), kStepManifestBackup); }

    Status EditManifest()
    {
        // The job's own copy: the front end's document is never touched. An
        // id that is gone would leave the manifest naming files the archive
        // no longer has.
        if (Status removed = RemoveInstallFeatures(m_input.manifest, m_input.selectedIds); !removed)
            return removed;
        if (Status saved = SaveXmlDocument(m_input.manifest, m_manifestPath); !saved)
            return saved;
        return m_journal->Done(kStepManifestSaved);
    }

    // The commit point: the record that lets a restore take this run's
    // backups back, put at its name in one step.
    Status RecordThisRun()
    {
        RunRecord record;
        Result<std::uint64_t> sequence = NextRunSequence(m_input.kitFolder);
        if (!sequence)
            return sequence.status();
        record.sequence = *sequence;
        record.archiveBackupName = m_archiveBackup.substr(m_input.kitFolder.size());
        record.manifestBackupName = m_manifestBackup.substr(m_deployFolder.size());
        for (std::size_t i = 0; i < m_input.selectedIds.size(); ++i)
            record.removed.push_back({m_input.selectedIds[i], i < m_input.selectedNames.size()
                                                                  ? m_input.selectedNames[i]
                                                                  : m_input.selectedIds[i]});
        Result<FileFingerprint> before = m_archiveBefore.Get();
        if (!before)
            return before.status();
        record.archiveBefore = *before;
        if (m_archiveLeftKnown) {
            record.archiveLeft = *m_archiveLeftKnown;
        } else if (m_archiveLeft.Started()) {
            Result<FileFingerprint> left = m_archiveLeft.Get();
            if (!left)
                return left.status();
            record.archiveLeft = *left;
        } else {
            record.archiveLeft = *before;
        }
        record.manifestBefore = m_manifestBefore;
        Result<FileFingerprint> manifestLeft = FingerprintOf(m_manifestPath);
        if (!manifestLeft)
            return manifestLeft.status();
        record.manifestLeft = *manifestLeft;
        const StepResult written = WriteRunRecord(m_input.kitFolder, record);
        if (!written)
            return Status::Failure(std::string(kCannotRecordRun) + written.message());
        return Status::Ok();
    }

    // Undoes what the run did, from the journal; the text for the message.
    std::string PutKitBack()
    {
        RunUndone undone = UndoRunIfBegun(m_input.kitFolder, m_journal);
        m_result.left = std::move(undone.left);
        std::string text = std::move(undone.text);
        if (m_rewrite)
            if (Status left = m_rewrite->RemoveLeftovers(); !left)
                text += "\n" + left.message();
        return text;
    }

    TrimJobResult Failed(std::string_view stage, const Status& why)
    {
        WaitForHashes();
        const std::string text = PutKitBack();
        return Refuse(JobStatus::Failed, Status::Failure(std::string(kFailedAt) + std::string(stage) +
                                                         std::string(kFailedAtEnd) + why.message() + "\n\n" + text));
    }

    // when: kBeforeStage or kDuringStage
    TrimJobResult Cancelled(std::string_view stage, std::string_view when)
    {
        WaitForHashes();
        const std::string text = PutKitBack();
        return Refuse(JobStatus::Cancelled, Status::Failure(CancelledText(when, stage) + "\n\n" + text));
    }

    // The threads read files that the undo is about to move.
    void WaitForHashes()
    {
        for (PendingFingerprint* pending : {&m_archiveBefore, &m_archiveLeft})
            if (pending->Started())
                static_cast<void>(pending->Get());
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
    const NarrowString m_deployFolder;
    std::unique_ptr<ArchiveRewrite> m_rewrite;
    bool m_keepArchive = false;
    NarrowString m_archiveBackup;
    NarrowString m_manifestBackup;
    NarrowString m_recordName;
    UniqueFd m_archive;
    std::shared_ptr<const ZipDirectory> m_directory;
    std::optional<AtomicFile> m_newArchive;
    std::optional<KitJournal> m_journal;
    FileFingerprint m_manifestBefore;
    PendingFingerprint m_archiveBefore;
    PendingFingerprint m_archiveLeft;
    std::optional<FileFingerprint> m_archiveLeftKnown;
    TrimJobResult m_result;
};

} // namespace

TrimJob::TrimJob(TrimJobInput input, std::unique_ptr<ArchiveEngine> engine)
    : m_input(std::move(input)), m_engine(std::move(engine))
{
}

TrimJobResult TrimJob::Run(StageObserver& observer) &&
{
    if (!m_input.outputFolder.empty())
        return TrimIntoFolder(m_input, *m_engine, observer);
    return TrimSteps(m_input, *m_engine, observer).Go();
}

} // namespace vorlane
