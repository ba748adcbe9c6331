#include "operation/kit_recovery.h"

#include "engine/engine_texts.h"
#include "engine/tools_engine.h"
#include "operation/kit_lock.h"
#include "operation/operation_texts.h"
#include "operation/run_leftovers.h"
#include "sys/file_identity.h"
#include "sys/file_ops.h"
#include "sys/rename_ops.h"
#include "sys/sha256.h"
#include "sys/staged_folder.h"
#include "sys/temp_area.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace vorlane {
namespace {

// Whether the regular file at path is what want describes.
bool Holds(const NarrowString& path, const JournalName& want)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != want.size)
        return false;
    if (want.sha256.empty())
        return static_cast<std::uint64_t>(info.st_dev) == want.device &&
               static_cast<std::uint64_t>(info.st_ino) == want.inode;
    const Result<std::string> bytes = ReadRegularFile(path);
    if (!bytes)
        return false;
    const Result<std::string> hash = Sha256Of(*bytes);
    return hash && *hash == want.sha256;
}

// Whether the name holds what it held before the run: its file, or no
// regular file when it had none.
bool AsItWas(const NarrowString& kitFolder, const JournalName& name)
{
    const NarrowString path = kitFolder + name.name;
    if (name.present)
        return Holds(path, name);
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode);
}

Status StepFailure(const StepResult& step) { return step.ok() ? Status::Ok() : step.status(); }

const JournalName* CommitNameOf(const JournalPlan& plan)
{
    const auto found = std::find_if(plan.names.begin(), plan.names.end(),
                                    [&](const JournalName& name) { return name.name == plan.commitName; });
    return found == plan.names.end() ? nullptr : &*found;
}

class Undo {
public:
    Undo(const NarrowString& kitFolder, const JournalPlan& plan, std::vector<NarrowString> leftovers)
        : m_kit(kitFolder), m_plan(plan)
    {
        for (const JournalName& name : plan.names)
            m_candidates.push_back(kitFolder + name.name);
        for (NarrowString& file : leftovers)
            m_candidates.push_back(std::move(file));
    }

    // A name whose earlier content is nowhere, if any.
    const JournalName* Lost() const
    {
        for (const JournalName& name : m_plan.names)
            if (name.present && !Satisfied(name) && HolderOf(name).empty())
                return &name;
        return nullptr;
    }

    // Brings one name back. moved: whether a step was taken.
    Status BringBack(const JournalName& name, bool& moved)
    {
        moved = false;
        if (Satisfied(name))
            return Status::Ok();
        const NarrowString path = m_kit + name.name;
        if (!name.present) {
            const StepResult removed = RemoveName(path);
            m_changed = m_changed || removed.Happened();
            moved = removed.Happened();
            return StepFailure(removed);
        }
        const NarrowString holder = HolderOf(name);
        if (holder.empty())
            return Status::Ok();
        // What is at the name now may be another name's earlier content:
        // then the two change places.
        const bool needed = std::any_of(m_plan.names.begin(), m_plan.names.end(), [&](const JournalName& other) {
            return other.present && &other != &name && !Satisfied(other) && Holds(path, other);
        });
        const StepResult step = needed ? ExchangeEntries(holder, path) : RenameReplacing(holder, path);
        m_changed = m_changed || step.Happened();
        moved = step.Happened();
        return StepFailure(step);
    }

    bool Satisfied(const JournalName& name) const { return AsItWas(m_kit, name); }
    bool Changed() const { return m_changed; }

private:
    // A file that holds what name held, other than the name itself, and
    // not taken from another name that needs it where it is.
    NarrowString HolderOf(const JournalName& name) const
    {
        for (const NarrowString& candidate : m_candidates) {
            if (candidate == m_kit + name.name || !Holds(candidate, name))
                continue;
            const bool neededThere =
                std::any_of(m_plan.names.begin(), m_plan.names.end(), [&](const JournalName& other) {
                    return other.present && m_kit + other.name == candidate && Holds(candidate, other);
                });
            if (!neededThere)
                return candidate;
        }
        return {};
    }

    const NarrowString& m_kit;
    const JournalPlan& m_plan;
    std::vector<NarrowString> m_candidates;
    bool m_changed = false;
};

KitRecovery CannotRecover(std::string text) { return {RecoveryOutcome::CannotRecover, std::move(text)}; }

} // namespace

RollBackResult RollBack(const NarrowString& kitFolder, const JournalPlan& plan)
{
    Result<std::vector<NarrowString>> leftovers = LeftoverFiles(kitFolder);
    if (!leftovers)
        return {leftovers.status(), false};
    Undo undo(kitFolder, plan, std::move(leftovers).value());
    // Look first: every earlier content must be somewhere.
    if (const JournalName* lost = undo.Lost())
        return {Status::Failure(kitFolder + lost->name + std::string(kNotWhatRunFound) + plan.operation +
                                std::string(kFoundNowhere)),
                false};
    auto failed = [&undo](Status why) { return RollBackResult{std::move(why), undo.Changed()}; };

    bool moved = false;
    if (const JournalName* commit = CommitNameOf(plan))
        if (Status back = undo.BringBack(*commit, moved); !back || !undo.Satisfied(*commit))
            return failed(back ? Status::Failure(std::string(kCannotBringBack) + kitFolder + commit->name) : back);
    // A name may wait for another to make room: as many rounds as names.
    for (std::size_t round = 0; round <= plan.names.size(); ++round) {
        bool any = false;
        for (const JournalName& name : plan.names) {
            if (!name.present)
                continue;
            if (Status back = undo.BringBack(name, moved); !back)
                return failed(back);
            any = any || moved;
        }
        if (!any)
            break;
    }
    for (const JournalName& name : plan.names) {
        if (name.present && !undo.Satisfied(name))
            return failed(Status::Failure(std::string(kCannotBringBack) + kitFolder + name.name));
        if (Status back = undo.BringBack(name, moved); !back)
            return failed(back);
    }
    // Only what never stays is left; removing it changes none of the kit's files.
    return {RemoveRunLeftovers(kitFolder), undo.Changed()};
}

Result<bool> Committed(const NarrowString& kitFolder, const JournalPlan& plan)
{
    const JournalName* before = CommitNameOf(plan);
    if (before == nullptr)
        return Status::Failure(std::string(kJournalWithoutCommit));
    Result<JournalName> now = NameNow(kitFolder, plan.commitName);
    if (!now)
        return now.status();
    return now->present != before->present || (before->present && !Holds(kitFolder + plan.commitName, *before));
}

std::vector<NarrowString> NotAsItWas(const NarrowString& kitFolder, const JournalPlan& plan)
{
    std::vector<NarrowString> names;
    for (const JournalName& name : plan.names)
        if (!AsItWas(kitFolder, name))
            names.push_back(kitFolder + name.name);
    // What cannot be listed is named by the failure that stopped the undo.
    for (const NarrowString& file : LeftoverFiles(kitFolder).value_or({}))
        if (std::find(names.begin(), names.end(), file) == names.end())
            names.push_back(file);
    if (JournalThere(kitFolder))
        names.push_back(kitFolder + NarrowString(kJournalName));
    return names;
}

RunUndone UndoRunIfBegun(const NarrowString& kitFolder, std::optional<KitJournal>& journal)
{
    if (!journal)
        return {KitLeft{}, std::string(kKitLeftAsItWas)};
    return UndoRun(kitFolder, *journal);
}

RunUndone UndoRun(const NarrowString& kitFolder, KitJournal& journal)
{
    // Without this record a run stopped at its commit point is finished by
    // the next command rather than undone; the text then says so.
    const bool marked = journal.BeginUndo().ok();
    const JournalPlan& plan = journal.Plan();
    const RollBackResult back = RollBack(kitFolder, plan);
    if (back.status) {
        StepResult removed = journal.Remove();
        if (!removed.Happened()) // once more, for an error that passes
            removed = journal.Remove();
        if (removed.Happened())
            return {KitLeft{KitLeft::PutBack, {}, false}, std::string(kKitLeftAsItWas)};
        return {KitLeft{KitLeft::NotWhole, {kitFolder + NarrowString(kJournalName)}, false},
                std::string(kPutBackJournalLeft) + removed.message() + "\n" + std::string(kNextCommandRemovesIt)};
    }
    KitLeft left{KitLeft::NotWhole, NotAsItWas(kitFolder, plan), false};
    const Result<bool> committed = Committed(kitFolder, plan);
    left.asTheRunLeftIt = !marked && committed && *committed;
    std::string text = std::string(kNotPutBack) + back.status.message() + "\n" + std::string(kWhatIsLeft);
    for (const NarrowString& name : left.notAsItWas)
        text += std::string(kListedNameIndent) + name;
    text += "\n" + std::string(left.asTheRunLeftIt ? kRestorePutsBack : kNextCommandPutsBack);
    return {std::move(left), std::move(text)};
}

std::string RecoveryHeadline(const KitRecovery& recovery)
{
    switch (recovery.outcome) {
    case RecoveryOutcome::NothingToRecover:
        return std::string(kNothingToRecover);
    case RecoveryOutcome::Recovered:
        return std::string(kRecovered) + ": " + recovery.text;
    case RecoveryOutcome::CannotRecover:
        break;
    }
    return std::string(kCannotRecover) + ": " + recovery.text;
}

Result<KitRecovery> RecoverLockedKit(const NarrowString& kitFolder)
{
    const std::string nothingChanged(kRecoveryNothingChanged);
    Result<std::optional<JournalPlan>> read = ReadJournal(kitFolder);
    if (!read)
        return CannotRecover(std::string(kJournalUnusable) + read.message() + "." + nothingChanged);
    if (!*read) {
        // Files being written by a run that died before its journal.
        if (Status left = RemoveRunLeftovers(kitFolder); !left)
            return CannotRecover(std::string(kLeftoversNotRemovable) + left.message() + "." + nothingChanged);
        return KitRecovery{};
    }
    const JournalPlan& plan = **read;
    const Result<bool> past = Committed(kitFolder, plan);
    if (!past)
        return CannotRecover(std::string(kInterrupted) + plan.operation + std::string(kLeftHalfway) + ": " +
                             past.message() + "." + nothingChanged);
    // A run that began to undo itself is undone, wherever it stopped.
    const bool committed = *past && !plan.undoing;
    const RollBackResult done =
        committed ? RollBackResult{RemoveRunLeftovers(kitFolder), false} : RollBack(kitFolder, plan);
    const std::string_view how = committed ? kFinished : kUndone;
    if (!done.status)
        return CannotRecover(std::string(kInterrupted) + plan.operation + std::string(kLeftHalfway) +
                             std::string(kAndItCannotBe) + std::string(how) + ": " + done.status.message() + "." +
                             (done.changed ? std::string(kUndoneInPart) : nothingChanged));
    if (const StepResult removed = RemoveName(kitFolder + NarrowString(kJournalName)); !removed)
        return CannotRecover(std::string(kInterrupted) + plan.operation + std::string(kOfThisKitWas) +
                             std::string(how) + std::string(kJournalNotRemovable) + removed.message());
    return KitRecovery{RecoveryOutcome::Recovered, std::string(kInterrupted) + plan.operation + std::string(kOfKit) +
                                                       kitFolder + std::string(committed ? kHadCompleted : kWasUndone)};
}

Result<bool> RecoveryNeeded(const NarrowString& kitFolder)
{
    if (JournalThere(kitFolder))
        return true;
    return RunLeftoversThere(kitFolder);
}

Result<KitRecovery> RecoverKit(const NarrowString& kitFolder)
{
    // New folders that trims into a new folder were building when they died,
    // beside the kit (or in a folder given as the kit); those in use stay.
    RemoveAbandonedStagedFolders(kitFolder);
    RemoveAbandonedStagedFolders(FolderOf(kitFolder.substr(0, kitFolder.size() - 1)));
    // Temporary areas of tools runs that died before their journal; those in
    // use stay.
    if (const NarrowString root = TempRoot(); !root.empty())
        RemoveAbandonedPrivateDirectories(root, kAreaPrefix);
    const Result<bool> needed = RecoveryNeeded(kitFolder);
    if (!needed)
        return needed.status();
    if (!*needed)
        return KitRecovery{};
    Result<KitLock> lock = KitLock::TryAcquire(kitFolder);
    // A run that holds the lock is alive: its journal is its own.
    if (!lock && KitLock::Busy(lock.status()))
        return KitRecovery{};
    if (!lock)
        return lock.status();
    return RecoverLockedKit(kitFolder);
}

} // namespace vorlane
