#include "cli/restore_output.h"

namespace vorlane::cli {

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
