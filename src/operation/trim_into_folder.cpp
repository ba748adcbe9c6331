/*
 * Makes a trimmed copy of a kit in a new folder and leaves the kit's own files as they are. After
 * the refusals and the kit lock, a staged folder is made and a list of stages runs in order: the
 * kit is copied, the engine writes the new archive, the manifest is edited, and only then does the
 * folder get its final name. A failure or a cancellation on the way goes through Stopped, which
 * cleans up before it builds the result. When no archive entry matches the deletion prefixes, the
 * archive is copied with the rest instead of rewritten.
 */
#include "operation/trim_into_folder.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "manifest/manifest_edit.h"
#include "operation/kit_transaction.h"
#include "operation/operation_texts.h"
#include "operation/run_record.h"
#include "plan/directory_selection.h"
#include "plan/planning.h"
#include "sys/atomic_file.h"
#include "sys/file_ops.h"
#include "sys/staged_folder.h"
#include "sys/sys_texts.h"
#include "sys/tree_copy.h"
#include "sys/unique_fd.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace vorlane {
namespace {

// Hidden names that runs give what they write before it takes its place.
constexpr std::string_view kRunFilePrefixes[] = {".vorlane-", ".updateSite-direct-", ".updateSite-new-"};

// Matches files a run was still writing as well as finished run records, which describe backups
// that the output does not get.
bool IsRunFileName(std::string_view name)
{
    for (const std::string_view prefix : kRunFilePrefixes)
        if (name.starts_with(prefix))
            return true;
    return name.starts_with('.') && name.ends_with(kRunRecordSuffix);
}

// Serves one run: Go moves the result and parts of the input out, so it must not be called twice
// on one object.
class IntoFolderSteps {
public:
    IntoFolderSteps(TrimJobInput& input, ArchiveEngine& engine, StageObserver& observer)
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
        const NarrowString& output = m_input.outputFolder;
        // Every refusal comes before anything is made.
        if (Status fits = CheckOutputFolder(m_input.kitFolder, output); !fits)
            return Refuse(JobStatus::Failed, fits);
        // Stays in scope until Go returns, so the lock covers the copying and the clean-up too.
        const TakenKit taken = TakeKit(m_input.kitFolder, &m_input.fingerprint);
        if (!taken.lock)
            return Refuse(taken.refusal, taken.why);
        RemoveAbandonedStagedFolders(FolderOf(output));

        if (!EnterStage(m_observer, kDeterminingStatus))
            return Stopped(kDeterminingStatus, "before");
        m_result.deletePrefixes = PlanDeletePrefixes(m_input.allFeatures, m_input.selectedIds);
        if (Status prepared = Prepare(); !prepared)
            return Stopped(kDeterminingStatus, prepared);
        // Comes after Prepare, which opens the archive and makes the file whose descriptor is
        // handed over here. When the archive is kept there is no such file, and -1 is passed. No
        // run record is written for an output folder, so no digest of the new archive is asked
        // for.
        Result<std::unique_ptr<ArchiveRewrite>> begun =
            m_engine.Begin(ArchiveTask{m_input.kitFolder, m_archivePath, m_result.deletePrefixes,
                                       m_newArchive ? m_newArchive->fd() : -1, m_archive.get(), m_directory,
                                       /*hashNewArchive=*/false},
                           m_observer);
        if (!begun)
            return Stopped(kDeterminingStatus, begun.status());
        m_rewrite = std::move(begun).value();

        std::vector<RunStage> stages;
        // Copying goes first because the later stages put the new archive and the edited manifest
        // into the copied tree.
        stages.push_back({kCopyingKitStatus, [this] { return CopyKit(); }});
        for (RunStage& stage : m_rewrite->RewriteStages()) {
            // Nothing is backed up: the stage that would take the backup
            // keeps only its work, shown as part of the stage before.
            if (stage.kitStep == KitStep::BackUpArchive)
                stage.statusText = {};
            // The stage keeps its place and status text, so the observer sees the same sequence,
            // but the engine writes nothing.
            if (m_keepArchive)
                stage.work = [] { return Status::Ok(); };
            stages.push_back(std::move(stage));
        }
        stages.push_back({kModifyingStatus, [this] { return EditManifest(); }});
        for (RunStage& closing : m_rewrite->ClosingStages())
            stages.push_back(std::move(closing));
        // Last on purpose: until this stage nothing bears the output's name, so a run that stops
        // earlier leaves no half-made folder there.
        stages.push_back({kNamingOutputStatus, [this] { return NameFolder(); }});
        // The text last shown. A stage without one is reported under it when it fails.
        std::string_view shown = kDeterminingStatus;
        for (RunStage& stage : stages) {
            if (!stage.statusText.empty())
                shown = stage.statusText;
            // A stage without a text is not announced, and no cancellation is asked for before it.
            if (!stage.statusText.empty() && !EnterStage(m_observer, stage.statusText))
                return Stopped(shown, "before");
            // Work that was cancelled also returns a failure, so the observer is asked which it
            // was: a requested stop is reported as cancelled, anything else as failed.
            if (Status done = stage.work(); !done)
                return m_observer.CancelRequested() ? Stopped(shown, "during") : Stopped(shown, done);
            // The engine's stage has only done its own work at this point; giving the new archive
            // its name in the staged folder is done here.
            if (stage.kitStep == KitStep::PlaceArchive && !m_keepArchive)
                if (Status placed = PlaceArchive(); !placed)
                    return Stopped(shown, placed);
        }
        m_observer.AdvanceStage(std::string(kCompleteStatus));

        const ArchiveFigures figures = m_rewrite->Figures();
        m_result.status = JobStatus::Completed;
        m_result.outputFolder = output;
        m_result.archiveKept = m_keepArchive;
        m_result.entriesRemoved = figures.entriesRemoved;
        m_result.bytesRemoved = figures.bytesRemoved;
        m_result.note = m_keepArchive ? std::string(kArchiveCopiedAsItWas) : figures.note;
        // The manifest was edited in memory by EditManifest and is moved to the caller; the input
        // no longer holds it.
        m_result.editedManifest = std::move(m_input.manifest);
        return std::move(m_result);
    }

private:
    // The staged folder and the file for the new archive in it; nothing of
    // the kit changes. The engine starts from the archive's directory: the
    // plan's while the archive is that file unchanged, else read here, under
    // the kit lock.
    Status Prepare()
    {
        Result<RunArchive> opened = ReuseOrOpenRunArchive(std::move(m_input.plannedArchive), m_archivePath);
        if (!opened)
            return opened.status();
        m_archive = std::move(opened->fd);
        m_directory = std::move(opened->directory);
        // Without a directory it cannot be known that no entry matches, so the archive is then
        // rewritten.
        m_keepArchive = m_directory && !SelectsAnyEntry(*m_directory, m_result.deletePrefixes);
        // Remembered for NameFolder, which passes the kit folder's mode on to the output.
        if (::stat(m_input.kitFolder.c_str(), &m_kitInfo) != 0)
            return Status::Failure(std::string(kCannotOpen) + " " + m_input.kitFolder + ": " + ErrnoText(errno));
        Result<StagedFolder> folder = StagedFolder::Create(m_input.outputFolder);
        if (!folder)
            return folder.status();
        m_folder = std::move(folder).value();
        // CopyKit will copy the archive, so no file for a new one is needed.
        if (m_keepArchive)
            return Status::Ok();
        struct stat archive {};
        if (::stat(m_archivePath.c_str(), &archive) != 0)
            return Status::Failure(std::string(kCannotOpen) + " " + m_archivePath + ": " + ErrnoText(errno));
        // Made inside the staged folder with the old archive's permission bits; the mask drops the
        // file-type bits of st_mode.
        Result<AtomicFile> file = AtomicFile::Create(m_folder->Path(), archive.st_mode & 07777);
        if (!file)
            return Status::Failure(std::string(kCannotMakeNewArchive) + file.message());
        m_newArchive = std::move(file).value();
        return Status::Ok();
    }

    Status CopyKit()
    {
        // A rewritten archive is left out of the copy, which saves copying it and keeps its name
        // free for PlaceArchive.
        const bool rewritten = !m_keepArchive;
        return CopyTree(m_input.kitFolder, m_folder->Path(),
                        [rewritten](std::string_view path) { return LeftOutOfOutput(path, rewritten); });
    }

    Status PlaceArchive()
    {
        // CopyKit left this name free, so NoReplace turns a file found here into a failure instead
        // of overwriting it.
        const StepResult placed =
            m_newArchive->Commit(m_folder->Path() + NarrowString(kArchiveName), CommitMode::NoReplace);
        return placed.status();
    }

    // The copied manifest is replaced by the edited one, with its
    // permission bits; a read-only deploy folder is opened for that only.
    Status EditManifest()
    {
        if (Status removed = RemoveInstallFeatures(m_input.manifest, m_input.selectedIds); !removed)
            return removed;
        const NarrowString target = m_folder->Path() + NarrowString(kManifestName);
        const NarrowString deploy = FolderOf(target);
        struct stat info {};
        if (::stat(deploy.c_str(), &info) != 0)
            return Status::Failure(std::string(kCannotOpen) + " " + deploy + ": " + ErrnoText(errno));
        // Adds the owner's rights: a deploy folder of mode 0555 becomes 0755 for the save and goes
        // back to 0555 afterwards. One that has them already is not touched.
        const mode_t open = info.st_mode | S_IRWXU;
        if (open != info.st_mode && ::chmod(deploy.c_str(), open & 07777) != 0)
            return Status::Failure(std::string(kCannotWrite) + " " + deploy + ": " + ErrnoText(errno));
        Status saved = SaveXmlDocument(m_input.manifest, target);
        // The mode is put back even when the save failed, because saved is tested only after chmod
        // has run. Moving that test forward would leave the folder writable. A failed save keeps
        // its own message.
        if (open != info.st_mode && ::chmod(deploy.c_str(), info.st_mode & 07777) != 0 && saved)
            saved = Status::Failure(std::string(kCannotWrite) + " " + deploy + ": " + ErrnoText(errno));
        return saved;
    }

    Status NameFolder()
    {
        const StepResult named = m_folder->Commit(m_kitInfo.st_mode);
        // Once named, the folder is the result: a sync that failed after the
        // rename is told, and the folder stays whole.
        if (named.Happened() && !named.ok())
            m_result.note = named.message();
        return named.Happened() ? Status::Ok() : named.status();
    }

    // The overload for failures. CleanUp has to run before OutcomeText, which tells what CleanUp
    // could not remove.
    TrimJobResult Stopped(std::string_view stage, const Status& why)
    {
        CleanUp();
        return Refuse(JobStatus::Failed,
                      Status::Failure(std::string(kFailedAt) + std::string(stage) + std::string(kFailedAtEnd) +
                                      why.message() + "\n\n" + OutcomeText()));
    }

    // The overload for cancellations; when is "before" or "during" the stage.
    TrimJobResult Stopped(std::string_view stage, std::string_view when)
    {
        CleanUp();
        return Refuse(JobStatus::Cancelled, Status::Failure(CancelledText(when, stage) + "\n\n" + OutcomeText()));
    }

    void CleanUp()
    {
        // The new archive's file lies in the staged folder, so it is let go before the folder is
        // discarded. Either may be unset if the run stopped early.
        m_newArchive.reset();
        if (m_folder)
            m_folder->Discard();
        if (m_rewrite)
            if (Status left = m_rewrite->RemoveLeftovers(); !left)
                m_leftovers = left.message();
    }

    std::string OutcomeText() const
    {
        std::string text = m_input.outputFolder + std::string(kOutputNotMade);
        if (!m_leftovers.empty())
            text += "\n" + m_leftovers;
        return text;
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
    struct stat m_kitInfo {};
    std::unique_ptr<ArchiveRewrite> m_rewrite;
    bool m_keepArchive = false;
    // Declared before m_newArchive, so that on destruction the file goes first and the folder
    // after it.
    std::optional<StagedFolder> m_folder;
    std::optional<AtomicFile> m_newArchive;
    UniqueFd m_archive;
    std::shared_ptr<const ZipDirectory> m_directory;
    std::string m_leftovers;
    TrimJobResult m_result;
};

// Whether the folder at path is the kit folder or lies inside it: each
// folder from path up to the root is compared with the kit's by identity.
bool InsideKit(const NarrowString& kitFolder, NarrowString path)
{
    struct stat kit {};
    if (::stat(kitFolder.c_str(), &kit) != 0)
        return false;
    for (;;) {
        struct stat info {};
        // A folder that cannot be examined counts as no match, and the walk goes on with its
        // parent.
        if (::stat(path.c_str(), &info) == 0 && info.st_dev == kit.st_dev && info.st_ino == kit.st_ino)
            return true;
        if (path == "/" || path.empty())
            return false;
        // Drops one trailing slash before taking the parent, and another after it, so that each
        // round moves up a level and the walk ends at "/".
        path = FolderOf(path.substr(0, path.size() - (path.back() == '/' ? 1 : 0)));
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
}

} // namespace

// "/a/out/" becomes "/a/out", while "/" keeps its slash and is refused by CheckOutputFolder.
NarrowString OutputFolderPath(const NarrowString& given)
{
    NarrowString path = AbsoluteNormalPath(given);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

Status CheckOutputFolder(const NarrowString& kitFolder, const NarrowString& output)
{
    // The parent is tested because the output itself does not exist yet. An output inside the kit
    // would become part of the tree being copied.
    if (output == "/" || InsideKit(kitFolder, FolderOf(output)))
        return Status::Failure(std::string(kCannotCreate) + " " + output + ": " + std::string(kOutputInsideKit));
    return CheckNewFolderTarget(output);
}

// Only the top folder and the deploy folder are filtered, each for its own backups: "Copy of
// updateSite.zip" and "deploy/Copy of install.xml" stay out, but "Copy of install.xml" at the top
// is copied. Deeper folders are copied whole, whatever their files are called.
bool LeftOutOfOutput(std::string_view relativePath, bool archiveRewritten)
{
    const std::size_t slash = relativePath.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : relativePath.substr(0, slash);
    const std::string_view name = relativePath.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const std::string_view deploy = kManifestName.substr(0, kManifestName.rfind('/'));
    if (folder.empty())
        return IsRunFileName(name) || BackupDepth(name, kArchiveName) > 0 || (archiveRewritten && name == kArchiveName);
    if (folder == deploy)
        return IsRunFileName(name) || BackupDepth(name, kManifestFileName) > 0;
    return false;
}

// The input is used up: its manifest and planned archive may have been changed or moved from
// afterwards, even when the run fails.
TrimJobResult TrimIntoFolder(TrimJobInput& input, ArchiveEngine& engine, StageObserver& observer)
{
    return IntoFolderSteps(input, engine, observer).Go();
}

} // namespace vorlane
