#include "operation/restore_steps.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "operation/kit_journal.h"
#include "operation/kit_recovery.h"
#include "operation/kit_transaction.h"
#include "operation/operation_texts.h"
#include "operation/run_leftovers.h"
#include "operation/set_aside_removal.h"
#include "sys/file_ops.h"
#include "sys/rename_ops.h"
#include "sys/temp_area.h"

#include <optional>
#include <type_traits>

namespace vorlane {
namespace {

class RestoreSteps {
public:
    RestoreSteps(const RestorePlan& plan, StageObserver& observer, const RestoreStepCheck& check)
        : m_plan(plan), m_observer(observer), m_check(check)
    {
    }

    RestoreOutcome Run()
    {
        Status done = BeginJournal();
        if (done)
            done = Step(kRestoreArchiveFolderStep,
                        [&] { return MakeSetAside(FolderOf(m_plan.archive.currentPath), m_archiveAside); });
        if (done)
            done = Step(kRestoreManifestFolderStep,
                        [&] { return MakeSetAside(FolderOf(m_plan.manifest.currentPath), m_manifestAside); });
        if (done && m_plan.manifest.state == PutBack::Pending)
            done = Step(kRestoreManifestStep,
                        [&] { return ExchangeEntries(m_plan.manifest.backupPath, m_plan.manifest.currentPath); });
        if (done && m_plan.archive.state == PutBack::Pending)
            done = Step(kRestoreArchiveStep,
                        [&] { return ExchangeEntries(m_plan.archive.backupPath, m_plan.archive.currentPath); });
        if (done && m_plan.archive.state != PutBack::Done)
            done = Step(kRestoreArchiveAsideStep,
                        [&] { return RenameNoReplace(m_plan.archive.backupPath, ArchiveAsidePath()); });
        if (done && m_plan.manifest.state != PutBack::Done)
            done = Step(kRestoreManifestAsideStep,
                        [&] { return RenameNoReplace(m_plan.manifest.backupPath, ManifestAsidePath()); });
        // The commit point: the run record leaves its name in one rename.
        if (done)
            done = Step(kRestoreRecordStep, [&] {
                return RenameNoReplace(m_plan.recordPath,
                                       m_archiveAside + m_plan.recordPath.substr(m_plan.kitFolder.size()));
            });
        if (!done) {
            RestoreOutcome failed;
            failed.cancelled = m_cancelled;
            RunUndone undone = UndoRunIfBegun(m_plan.kitFolder, m_journal);
            failed.left = std::move(undone.left);
            failed.status = Status::Failure(done.message() + "\n" + undone.text);
            return failed;
        }

        // Past the commit point the restore only goes on: what was set aside
        // goes, then the journal. What cannot go now is told, and the next
        // command removes it (its recovery finds the set-aside folders and
        // the journal of a restore that had completed).
        RestoreOutcome outcome;
        const LeftSetAside left = RemoveSetAside({m_archiveAside, m_manifestAside}, *m_journal);
        if (left.folders)
            outcome.warning = std::string(kSetAsideNotRemoved) + *left.folders + std::string(kNextCommandRemoves);
        if (left.journal)
            outcome.warning +=
                std::string(kRestoreJournalNotRemoved) + *left.journal + std::string(kNextCommandRemoves);
        return outcome;
    }

private:
    Status BeginJournal()
    {
        if (Status entered = Enter(kRestoreJournalStep); !entered)
            return entered;
        JournalPlan plan;
        plan.operation = "restore";
        plan.commitCreates = false;
        const NarrowString& kit = m_plan.kitFolder;
        plan.commitName = m_plan.recordPath.substr(kit.size());
        for (const NarrowString* path :
             {&m_plan.archive.currentPath, &m_plan.archive.backupPath, &m_plan.manifest.currentPath,
              &m_plan.manifest.backupPath, &m_plan.recordPath}) {
            Result<JournalName> now = NameNow(kit, path->substr(kit.size()));
            if (!now)
                return Failed(now.status());
            plan.names.push_back(std::move(now).value());
        }
        Result<KitJournal> journal = KitJournal::Begin(kit, std::move(plan));
        if (!journal)
            return Failed(journal.status());
        m_journal = std::move(journal).value();
        return Status::Ok();
    }

    // One step: a folder made, or a rename; recorded in the journal once it
    // happened, even when its sync failed (the undo then finds it).
    template <typename Action>
    Status Step(std::string_view what, Action action)
    {
        if (Status entered = Enter(what); !entered)
            return entered;
        if (m_check)
            if (Status allowed = m_check(what); !allowed)
                return Failed(allowed);
        auto result = action();
        if constexpr (std::is_same_v<decltype(result), StepResult>) {
            if (result.Happened())
                if (Status recorded = m_journal->Done(what); !recorded)
                    return Failed(recorded);
            return result ? Status::Ok() : Failed(result.status());
        } else {
            if (!result)
                return Failed(result);
            if (Status recorded = m_journal->Done(what); !recorded)
                return Failed(recorded);
            return Status::Ok();
        }
    }

    // Asked before every step: a cancel stops the restore there, and what
    // was done is put back.
    Status Enter(std::string_view what)
    {
        m_step = what;
        if (EnterStage(m_observer, m_step))
            return Status::Ok();
        m_cancelled = true;
        return Status::Failure(CancelledText(kBeforeStage, m_step));
    }

    Status Failed(const Status& why) const
    {
        return Status::Failure(std::string(kRestoreFailedWhile) + m_step + ": " + why.message());
    }

    // A private folder, not locked: the kit lock keeps every other run away,
    // and the undo and the recovery remove it like the folder of a dead run.
    static Status MakeSetAside(const NarrowString& folder, NarrowString& made)
    {
        Result<NarrowString> created = MakePrivateDirectory(folder, kSetAsidePrefix);
        if (!created)
            return created.status();
        made = std::move(created).value();
        return Status::Ok();
    }

    NarrowString ArchiveAsidePath() const { return m_archiveAside + NarrowString(kArchiveName); }
    NarrowString ManifestAsidePath() const { return m_manifestAside + std::string(kManifestFileName); }

    const RestorePlan& m_plan;
    StageObserver& m_observer;
    const RestoreStepCheck& m_check;
    std::string m_step;
    bool m_cancelled = false;
    std::optional<KitJournal> m_journal;
    NarrowString m_archiveAside;  // with a trailing separator
    NarrowString m_manifestAside; // with a trailing separator
};

} // namespace

RestoreOutcome CarryOutRestore(const RestorePlan& plan, StageObserver& observer, const RestoreStepCheck& check)
{
    return RestoreSteps(plan, observer, check).Run();
}

} // namespace vorlane
