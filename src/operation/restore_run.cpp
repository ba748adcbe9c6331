/*
 * Carries out a restore plan mostly by renaming. Run swaps each backup with its current file,
 * moves the replaced files from the backup names into private folders, and removes the run record
 * last. Each action passes through Step, and the first failure skips all later ones. Flags note
 * which moves reported success, and PutEverythingBack uses them to reverse those moves in the
 * opposite order. Once the record is gone only cleanup remains, and trouble there is a warning,
 * not a failure.
 */
#include "operation/restore_run.h"

#include "manifest/kit.h"
#include "sys/directory_ops.h"
#include "sys/file_ops.h"
#include "sys/rename_ops.h"
#include "sys/temp_area.h"
#include "sys/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace vorlane {
namespace {

// The folders that hold the run's files between being set aside and the end
// of the restore; those of a restore that was killed go at the next one.
constexpr std::string_view kSetAsidePrefix = ".vorlane-restore-";

// Keeps references to the plan and the check, so both must outlive the object.
class RestoreRun {
public:
    RestoreRun(const RestorePlan& plan, const RestoreStepCheck& check) : m_plan(plan), m_check(check) {}

    RestoreOutcome Run()
    {
        RemoveAbandonedPrivateDirectories(m_plan.kitFolder, kSetAsidePrefix);
        RemoveAbandonedPrivateDirectories(FolderOf(m_plan.manifest.currentPath), kSetAsidePrefix);

        // Each private folder is made beside the file it will receive, which keeps the later move
        // a plain rename. Both are made before any kit file is touched, so a failure here leaves
        // only an empty folder to remove.
        Status done = Step("making a folder for the archive that is replaced",
                           [&] { return MakeSetAside(FolderOf(m_plan.archive.currentPath), m_archiveAside); });
        if (done)
            done = Step("making a folder for the manifest that is replaced",
                        [&] { return MakeSetAside(FolderOf(m_plan.manifest.currentPath), m_manifestAside); });
        // Swapped and Done mean that the backup is already current; exchanging again would bring
        // the run's file back.
        if (done && m_plan.manifest.state == PutBack::Pending)
            done = Step("putting back the manifest", [&] {
                Status swapped = ExchangeEntries(m_plan.manifest.backupPath, m_plan.manifest.currentPath);
                m_manifestSwapped = swapped.ok();
                return swapped;
            });
        if (done && m_plan.archive.state == PutBack::Pending)
            done = Step("putting back the archive", [&] {
                Status swapped = ExchangeEntries(m_plan.archive.backupPath, m_plan.archive.currentPath);
                m_archiveSwapped = swapped.ok();
                return swapped;
            });
        // After the exchange the backup name holds the replaced file. Swapped needs this move as
        // well as Pending: with a Swapped manifest and a Pending archive, only the archive is
        // exchanged but both files are set aside. With Done the backup name is already free.
        if (done && m_plan.archive.state != PutBack::Done)
            done = Step("setting the replaced archive aside", [&] {
                Status moved = RenameNoReplace(m_plan.archive.backupPath, ArchiveAsidePath());
                m_archiveSetAside = moved.ok();
                return moved;
            });
        if (done && m_plan.manifest.state != PutBack::Done)
            done = Step("setting the replaced manifest aside", [&] {
                Status moved = RenameNoReplace(m_plan.manifest.backupPath, ManifestAsidePath());
                m_manifestSetAside = moved.ok();
                return moved;
            });
        if (done)
            done = Step("removing the run record", [&] { return RemoveRecord(); });
        if (!done)
            return RestoreOutcome{Status::Failure(done.message() + PutEverythingBack()), {}};

        RestoreOutcome outcome;
        for (const LockedDirectory* folder : {&m_archiveAside, &m_manifestAside})
            if (!RemoveDirectoryTree(folder->path, DotFolders::Include))
                outcome.warning += "The folder " + folder->path +
                                   " with the replaced file could not be removed; the next restore removes it.\n";
        return outcome;
    }

private:
    template <typename Action>
    Status Step(std::string_view what, Action action)
    {
        // Set before anything can fail, because Failed puts it in the message. The check is asked
        // before the action, so a step it turns down has done nothing.
        m_step = what;
        if (m_check)
            if (Status allowed = m_check(what); !allowed)
                return Failed(allowed);
        Status done = action();
        return done ? done : Failed(done);
    }

    Status Failed(const Status& why) const
    {
        return Status::Failure("The restore failed while " + m_step + ": " + why.message());
    }

    static Status MakeSetAside(const NarrowString& folder, LockedDirectory& made)
    {
        Result<LockedDirectory> locked = MakeLockedPrivateDirectory(folder, kSetAsidePrefix);
        if (!locked)
            return locked.status();
        // Assigned only on success, so an empty path means that the folder was never made;
        // PutEverythingBack relies on that.
        made = std::move(locked).value();
        return Status::Ok();
    }

    // Valid only after MakeSetAside filled the folder. The name is simply appended, so the folder
    // path must end with a separator.
    NarrowString ArchiveAsidePath() const { return m_archiveAside.path + NarrowString(kArchiveName); }
    NarrowString ManifestAsidePath() const { return m_manifestAside.path + std::string(kManifestFileName); }

    Status RemoveRecord() const
    {
        if (::unlink(m_plan.recordPath.c_str()) != 0)
            return Status::Failure("cannot remove " + m_plan.recordPath + ": " + ErrnoText(errno));
        // The folder is synced because the removal of a name is a change to the folder, not to the
        // file.
        return SyncFolder(m_plan.kitFolder);
    }

    // Undoes the steps done, newest first; what could not be undone is told.
    std::string PutEverythingBack()
    {
        std::string problems;
        // Collects failures instead of stopping, so one failed undo does not keep the later ones
        // from being tried.
        auto note = [&problems](const Status& status) {
            if (!status)
                problems += "\n     " + status.message();
        };
        // Set-aside files go back to their backup names first, because an exchange needs a file
        // under both names. From backup B and current R, the run made backup R and current B, then
        // moved R away; the undo returns R to the backup name and exchanges, giving B and R again.
        if (m_manifestSetAside)
            note(RenameNoReplace(ManifestAsidePath(), m_plan.manifest.backupPath));
        if (m_archiveSetAside)
            note(RenameNoReplace(ArchiveAsidePath(), m_plan.archive.backupPath));
        if (m_archiveSwapped)
            note(ExchangeEntries(m_plan.archive.backupPath, m_plan.archive.currentPath));
        if (m_manifestSwapped)
            note(ExchangeEntries(m_plan.manifest.backupPath, m_plan.manifest.currentPath));
        for (const LockedDirectory* folder : {&m_archiveAside, &m_manifestAside})
            if (!folder->path.empty())
                note(RemoveEmptyPrivateDirectory(folder->path));
        if (problems.empty())
            return "\nThe kit was left as it was.";
        return "\nThe kit could not be put back completely:" + problems;
    }

    const RestorePlan& m_plan;
    const RestoreStepCheck& m_check;
    std::string m_step;
    LockedDirectory m_archiveAside;
    LockedDirectory m_manifestAside;
    // Each flag is set only after its call reports success, and tells the undo which moves to
    // reverse.
    bool m_manifestSwapped = false;
    bool m_archiveSwapped = false;
    bool m_archiveSetAside = false;
    bool m_manifestSetAside = false;
};

} // namespace

RestoreOutcome CarryOutRestore(const RestorePlan& plan, const RestoreStepCheck& check)
{
    return RestoreRun(plan, check).Run();
}

} // namespace vorlane
