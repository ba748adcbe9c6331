/*
 * Removes the given set-aside folders and then the journal, trying each a second time on failure,
 * and returns the messages of what stayed instead of stopping.
 */
#include "operation/set_aside_removal.h"

#include "operation/run_leftovers.h"

namespace vorlane {

LeftSetAside RemoveSetAside(const std::vector<NarrowString>& folders, KitJournal& journal)
{
    LeftSetAside left;
    for (const NarrowString& folder : folders) {
        Status removed = RemoveSetAsideFolder(folder);
        if (!removed)
            removed = RemoveSetAsideFolder(folder);
        // The loop goes on after a failure, so one stuck folder does not keep the later ones or
        // the journal from being removed.
        if (!removed && !left.folders)
            left.folders = removed.message();
    }
    StepResult journalGone = journal.Remove();
    if (!journalGone.Happened())
        journalGone = journal.Remove();
    if (!journalGone.Happened())
        left.journal = journalGone.message();
    return left;
}

} // namespace vorlane
