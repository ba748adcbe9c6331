#include "operation/kit_clean.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "operation/kit_journal.h"
#include "operation/kit_recovery.h"
#include "operation/kit_transaction.h"
#include "operation/operation_texts.h"
#include "operation/restore_plan.h"
#include "operation/run_leftovers.h"
#include "operation/set_aside_removal.h"
#include "sys/file_ops.h"
#include "sys/rename_ops.h"
#include "sys/sys_texts.h"
#include "sys/temp_area.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

class CleanSteps {
public:
    // Keeps references, so the plan and the observer must outlive the object. The plan must hold
    // at least one file, since BeginJournal takes the last one.
    CleanSteps(const CleanPlan& plan, StageObserver& observer) : m_plan(plan), m_observer(observer) {}

    CleanResult Run()
    {
        CleanResult result;
        result.plan = m_plan;
        Status done = BeginJournal();
        for (const CleanedFile& file : m_plan.files) {
            // The first failure ends the loop, so the files after it stay at their names and
            // nothing more is recorded.
            if (!done)
                break;
            done = SetAside(file);
        }
        if (!done) {
            result.status = m_cancelled ? JobStatus::Cancelled : JobStatus::Failed;
            // BeginJournal can fail before m_journal holds a value, so the optional itself is
            // passed, not the journal in it.
            RunUndone undone = UndoRunIfBegun(m_plan.kitFolder, m_journal);
            result.left = std::move(undone.left);
            result.outcome = Status::Failure(done.message() + "\n" + undone.text);
            return result;
        }
        // Past the commit point the clean only goes on: what was set aside
        // goes, then the journal. What cannot go now is told, and the next
        // command removes it.
        std::vector<NarrowString> asideFolders;
        for (const auto& [folder, aside] : m_asideFolders)
            asideFolders.push_back(aside);
        const LeftSetAside left = RemoveSetAside(asideFolders, *m_journal);
        if (left.folders)
            result.warning = std::string(kCleanLeftSetAside) + *left.folders;
        if (left.journal)
            result.warning += std::string(kCleanLeftSetAside) + *left.journal;
        result.status = JobStatus::Completed;
        return result;
    }

private:
    Status BeginJournal()
    {
        if (Status entered = Enter(kCleanJournalStep); !entered)
            return entered;
        JournalPlan plan;
        plan.operation = "clean";
        plan.commitCreates = false;
        // Plan paths are absolute while journal names are relative to the kit: with the kit
        // "/k/a/", the path "/k/a/deploy/x" becomes "deploy/x".
        const NarrowString& kit = m_plan.kitFolder;
        // The last file to go is the commit point.
        plan.commitName = m_plan.files.back().path.substr(kit.size());
        for (const CleanedFile& file : m_plan.files) {
            // Taken without the content hash: a rename keeps device and inode, so these are enough
            // to recognise the file wherever it has moved.
            Result<JournalName> now = NameNow(kit, file.path.substr(kit.size()));
            if (!now)
                return Failed(now.status());
            plan.names.push_back(std::move(now).value());
            plan.steps.push_back(StepText(file));
        }
        Result<KitJournal> journal = KitJournal::Begin(kit, std::move(plan));
        if (!journal)
            return Failed(journal.status());
        m_journal = std::move(journal).value();
        return Status::Ok();
    }

    // The journal's list of steps and the later done records both use this text, so the two agree
    // word for word.
    static std::string StepText(const CleanedFile& file) { return std::string(kCleanFileStep) + file.path; }

    // Moves the file into a set-aside folder of its own folder (made the
    // first time) in one rename, recorded once it happened.
    Status SetAside(const CleanedFile& file)
    {
        const std::string step = StepText(file);
        if (Status entered = Enter(step); !entered)
            return entered;
        const NarrowString folder = FolderOf(file.path);
        // The first file of a folder inserts an empty string here, which means that no set-aside
        // folder exists yet. The reference writes the new folder's path back into the map, where
        // later files and the final removal find it.
        NarrowString& aside = m_asideFolders[folder];
        if (aside.empty()) {
            Result<NarrowString> made = MakePrivateDirectory(folder, kSetAsidePrefix);
            if (!made)
                return Failed(made.status());
            aside = std::move(made).value();
        }
        // The file keeps its own name inside the set-aside folder, and an existing file there is
        // not replaced.
        const StepResult moved = RenameNoReplace(file.path, aside + file.path.substr(folder.size()));
        // A rename can have happened and still be reported as failed. The step is recorded in that
        // case too, before the failure is returned.
        if (moved.Happened())
            if (Status recorded = m_journal->Done(step); !recorded)
                return Failed(recorded);
        return moved ? Status::Ok() : Failed(moved.status());
    }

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
        return Status::Failure(std::string(kCleanFailedWhile) + m_step + ": " + why.message());
    }

    const CleanPlan& m_plan;
    StageObserver& m_observer;
    std::string m_step;
    bool m_cancelled = false;
    std::optional<KitJournal> m_journal;
    std::map<NarrowString, NarrowString> m_asideFolders; // folder of the files to its set-aside folder
};

} // namespace

Result<CleanPlan> PlanClean(const NarrowString& kitFolder)
{
    CleanPlan plan;
    plan.kitFolder = kitFolder;
    // Keyed by device and inode, which together identify a file whatever its names are.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> names; // removed names of each file
    std::map<std::pair<std::uint64_t, std::uint64_t>, struct stat> files;
    for (const NarrowString& path : KitBackups(kitFolder)) {
        struct stat info {};
        // Does not follow symbolic links, so a link with a backup's name is seen as a link and
        // skipped below.
        if (::lstat(path.c_str(), &info) != 0)
            return Status::Failure(std::string(kCannotLookAt) + path + ": " + ErrnoText(errno));
        // Only regular files are a run's; anything else of such a name stays.
        if (!S_ISREG(info.st_mode))
            continue;
        const std::pair key{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
        plan.files.push_back({path, static_cast<std::uint64_t>(info.st_size), key.first, key.second});
        ++names[key];
        files[key] = info;
    }
    // Space comes free only when the last name of a file goes. A file with two links counts once
    // if both names are in the plan (2 >= 2), and not at all if one of them is elsewhere (1 < 2).
    for (const auto& [key, info] : files)
        if (names[key] >= static_cast<std::size_t>(info.st_nlink))
            plan.bytesFreed += static_cast<std::uint64_t>(info.st_size);
    return plan;
}

CleanResult CleanKit(const CleanPlan& confirmed, StageObserver& observer)
{
    CleanResult result;
    result.plan = confirmed;
    const NarrowString& kitFolder = confirmed.kitFolder;
    // Held to the end: no trim and no restore changes the kit meanwhile.
    const TakenKit taken = TakeKit(kitFolder);
    // Without the lock nothing has been touched. The refusal gives the status, and a busy kit's
    // message also says that nothing changed.
    if (!taken.lock) {
        result.status = taken.refusal;
        result.outcome = taken.refusal == JobStatus::KitBusy
                             ? Status::Failure(taken.why.message() + "\n" + std::string(kNothingChanged))
                             : taken.why;
        return result;
    }
    Result<CleanPlan> now = PlanClean(kitFolder);
    // The status stays at its default, Failed.
    if (!now) {
        result.outcome = now.status();
        return result;
    }
    // The comparison covers paths, their order, sizes, identities and bytesFreed, so even a new
    // hard link that changes the freed space refuses the clean. The check for an empty plan also
    // keeps BeginJournal from taking the last of no files.
    if (*now != confirmed || confirmed.files.empty()) {
        result.status = JobStatus::KitChanged;
        result.outcome = Status::Failure(std::string(kCleanStale) + "\n" + std::string(kNothingChanged));
        return result;
    }
    return CleanSteps(confirmed, observer).Run();
}

} // namespace vorlane
