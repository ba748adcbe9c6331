/*
 * Turns a finished restore plan into text for people, reading only the plan: the removed features
 * first, then both files with how far each has come, what gets deleted and which backups stay.
 */
#include "operation/restore_text.h"

namespace vorlane {
namespace {

std::string StateNote(PutBack state)
{
    switch (state) {
    case PutBack::Pending:
        return "";
    case PutBack::Swapped:
        return "  (already in place)";
    case PutBack::Done:
        return "  (already in place, backup gone)";
    }
    // The switch has no default, so a compiler can warn when PutBack gains a state; this return
    // covers a value outside the enumerators.
    return "";
}

} // namespace

std::string RestoreDescription(const RestorePlan& plan)
{
    std::string text = "Undo the removal of:\n";
    // Ids and names from a manifest may hold line breaks; each stays on its line.
    for (const RemovedFeature& feature : plan.record.removed)
        text += "     " + OneLine(feature.displayName) + "  (" + OneLine(feature.id) + ")\n";
    text += "Put back:\n";
    for (const RestoredFile* file : {&plan.archive, &plan.manifest})
        text += "     " + file->backupPath + "  ->  " + file->currentPath + StateNote(file->state) + "\n";
    text += "Delete the files that removal left:\n     " + plan.archive.currentPath + "\n     " +
            plan.manifest.currentPath + "\n";
    // An empty list gets a sentence of its own, so that no heading stands without entries.
    if (plan.backupsLeft.empty()) {
        text += "No backups are left afterwards.\n";
    } else {
        text += "Backups left afterwards:\n";
        for (const NarrowString& backup : plan.backupsLeft)
            text += "     " + backup + "\n";
    }
    return text;
}

} // namespace vorlane
