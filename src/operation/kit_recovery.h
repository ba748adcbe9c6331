#pragma once

#include "operation/job_status.h"
#include "operation/kit_journal.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// Brings every name of the journal back to what it held before the run:
// each is found where the run left it (a backup name, a set-aside folder, a
// file being written) and moved back, and what the run made is removed. The
// commit point goes back first: once it is undone, a run stopped anywhere
// later is undone by the next command, and while it is not, the kit is the
// whole result that its run record describes. Looks first and changes
// nothing when a name's earlier content is nowhere (changed by hand since).
// Called under the kit lock, by a run that fails and by the recovery of a
// dead run alike. changed tells, after a failure, whether any name was
// changed before it.
struct RollBackResult {
    Status status = Status::Ok();
    bool changed = false;
};
RollBackResult RollBack(const NarrowString& kitFolder, const JournalPlan& plan);

// Whether the run of the journal has passed its commit point: the commit
// name no longer holds what it held before. Ok(false) when it has not.
Result<bool> Committed(const NarrowString& kitFolder, const JournalPlan& plan);

// What is not as it was before the run of the journal, for a message: each
// name that does not hold its earlier content, what runs leave only while
// they run, and the journal itself. Empty when the kit is as it was.
std::vector<NarrowString> NotAsItWas(const NarrowString& kitFolder, const JournalPlan& plan);

// The undo of a run that failed or was cancelled, from its own journal
// (RollBack, then the journal's removal): what it left of the kit, and the
// text that tells it, to follow the run's reason.
struct RunUndone {
    KitLeft left;
    std::string text;
};
RunUndone UndoRun(const NarrowString& kitFolder, KitJournal& journal);
// The same for a run that may have stopped before its journal: without one
// it changed nothing, and the kit was left as it was.
RunUndone UndoRunIfBegun(const NarrowString& kitFolder, std::optional<KitJournal>& journal);

// What the recovery of a kit did.
enum class RecoveryOutcome {
    NothingToRecover, // no run died in the kit (or a live run holds it)
    Recovered,        // a dead run was finished or undone
    CannotRecover,    // a dead run left the kit halfway and it cannot be brought back
};
struct KitRecovery {
    RecoveryOutcome outcome = RecoveryOutcome::NothingToRecover;
    // Recovered: what was done, in one line; CannotRecover: what stops it
    // and that the kit cannot be used until it is fixed.
    std::string text;
};

// The outcome as a front end tells it: kRecovered, kNothingToRecover or
// kCannotRecover, each with its text.
std::string RecoveryHeadline(const KitRecovery& recovery);

// Whether a dead run may have left something in the kit: its journal, files
// being written or set-aside folders.
Result<bool> RecoveryNeeded(const NarrowString& kitFolder);

// Finishes or undoes a run of the kit that died, when its journal is there:
// under the kit lock, rolls the run back (or, past its commit point, removes
// what it left) and removes the journal. Files being written by a run that
// died before its journal, and temporary areas of dead tools runs, are
// removed too. A failure (no outcome) is a kit whose folder, lock or listing
// cannot be had, and names the call and the reason; nothing was changed.
Result<KitRecovery> RecoverKit(const NarrowString& kitFolder);

// The same, for a caller that holds the kit lock already.
Result<KitRecovery> RecoverLockedKit(const NarrowString& kitFolder);

} // namespace vorlane
