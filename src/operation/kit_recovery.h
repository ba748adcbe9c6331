#pragma once

#include "operation/kit_journal.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane {

// Brings every name of the journal back to what it held before the run:
// each is found where the run left it (a backup name, a set-aside folder, a
// file being written) and moved back, and what the run made is removed.
// Looks first and changes nothing when a name's earlier content is nowhere
// (changed by hand since). Called under the kit lock, by a run that fails
// and by the recovery of a dead run alike. changed tells, after a failure,
// whether any name was changed before it.
struct RollBackResult {
    Status status = Status::Ok();
    bool changed = false;
};
RollBackResult RollBack(const NarrowString& kitFolder, const JournalPlan& plan);

// Removes what runs left in the kit folder and its deploy folder that never
// stays: files being written and set-aside folders (their mark last).
Status RemoveRunLeftovers(const NarrowString& kitFolder);

// Finishes or undoes a run of the kit that died, when its journal is there:
// under the kit lock, rolls the run back (or, past its commit point, removes
// what it left) and removes the journal. Ok with the one line to tell (empty
// when there was nothing to do, or when a live run holds the kit); a
// failure, with nothing changed, names what stops it (a read-only kit, a
// file changed by hand since): the kit must then not be used as it is.
Result<std::string> RecoverKit(const NarrowString& kitFolder);

// The same, for a caller that holds the kit lock already.
Result<std::string> RecoverLockedKit(const NarrowString& kitFolder);

} // namespace vorlane
