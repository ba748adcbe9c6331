#include "cli/restore_output.h"

#include "cli/feature_output.h"

namespace vorlane::cli {
namespace {

std::string StateNote(PutBack state)
{
    switch (state) {
    case PutBack::Pending: return "";
    case PutBack::Swapped: return "  (already in place)";
    case PutBack::Done: return "  (already in place, backup gone)";
    }
    return "";
}

} // namespace

std::string RestoreText(const RestorePlan& plan)
{
    std::string text = "Undo the removal of:\n";
    for (const RemovedFeature& feature : plan.record.removed)
        text += "     " + OneLine(feature.displayName) + "  (" + OneLine(feature.id) + ")\n";
    text += "Put back:\n";
    for (const RestoredFile* file : {&plan.archive, &plan.manifest})
        text += "     " + file->backupPath + "  ->  " + file->currentPath + StateNote(file->state) + "\n";
    text += "Delete the files that removal left:\n     " + plan.archive.currentPath + "\n     " +
            plan.manifest.currentPath + "\n";
    if (plan.backupsLeft.empty()) {
        text += "No backups are left afterwards.\n";
    } else {
        text += "Backups left afterwards:\n";
        for (const NarrowString& backup : plan.backupsLeft)
            text += "     " + backup + "\n";
    }
    return text;
}

nlohmann::ordered_json RestoreJson(const RestorePlan& plan, bool dryRun)
{
    nlohmann::ordered_json undoes = nlohmann::ordered_json::array();
    for (const RemovedFeature& feature : plan.record.removed)
        undoes.push_back({{"id", WideToNarrow(feature.id)}, {"name", WideToNarrow(feature.displayName)}});
    nlohmann::ordered_json restored = nlohmann::ordered_json::array();
    for (const RestoredFile* file : {&plan.archive, &plan.manifest})
        restored.push_back({{"from", file->backupPath}, {"to", file->currentPath}});
    return {
        {"undoes", undoes},
        {"restored", restored},
        {"removed", {plan.archive.currentPath, plan.manifest.currentPath}},
        {"backupsLeft", plan.backupsLeft},
        {"dryRun", dryRun},
    };
}

} // namespace vorlane::cli
