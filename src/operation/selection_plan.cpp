/*
 * Works out what removing a selection of installfeatures would do to a kit, from data held in
 * memory. Plan turns the ids into deletion prefixes, lets the archive index pick the matching
 * entries, then looks at each id again to say why it frees no file. Both planning methods are
 * const and leave the planner unchanged.
 */
#include "operation/selection_plan.h"

#include "plan/planning.h"

#include <algorithm>

namespace vorlane {
namespace {

std::vector<WideString> RequirementIds(const InstallFeature& feature)
{
    std::vector<WideString> ids;
    ids.reserve(feature.requirements.size());
    for (const auto& [id, requirement] : feature.requirements)
        ids.push_back(id);
    return ids;
}

} // namespace

KitPlanner::KitPlanner(NarrowString archivePath, NarrowString manifestPath, InstallFeatureMap allFeatures,
                       ArchiveListing listing)
    : m_archivePath(std::move(archivePath))
    , m_manifestPath(std::move(manifestPath))
    , m_allFeatures(std::move(allFeatures))
    , m_index(std::move(listing.files))
    , m_archiveBytes(listing.archiveBytes)
{
}

SelectionPlan KitPlanner::Plan(const std::vector<WideString>& selectedIds) const
{
    SelectionPlan plan;
    TrimPlan& removal = plan.removal;
    removal.features = selectedIds;
    removal.prefixes = PlanDeletePrefixes(m_allFeatures, selectedIds);
    PlanBackupPaths(m_archivePath, m_manifestPath, removal);
    ArchiveSelection selection = m_index.Select(removal.prefixes);
    removal.entries = std::move(selection.entries);
    removal.bytes = selection.bytes;
    plan.archiveBytes = m_archiveBytes;
    // The sizes are unsigned, so the min stops the result at 0: 100 less 30 stored bytes gives 70,
    // but 100 less 120 gives 0, not a huge number.
    plan.archiveBytesAfter = m_archiveBytes - std::min(m_archiveBytes, selection.storedBytes);

    // Each chosen installfeature on its own, against what the whole selection keeps.
    const std::vector<WideString> remaining = SplitRequirements(m_allFeatures, selectedIds).remaining;
    for (const WideString& id : selectedIds) {
        // An id the manifest does not hold is reported like one without requirements.
        const auto found = m_allFeatures.find(id);
        if (found == m_allFeatures.end() || found->second.requirements.empty()) {
            plan.withoutFiles.push_back({id, NoFileReason::NoRequirements});
            continue;
        }
        std::vector<WideString> own;
        CollectDeletePrefixes(RequirementIds(found->second), remaining, own);
        // No prefix left means Shared; prefixes that match no entry mean NoMatch.
        if (own.empty())
            plan.withoutFiles.push_back({id, NoFileReason::Shared});
        else if (!m_index.SelectsAny(own))
            plan.withoutFiles.push_back({id, NoFileReason::NoMatch});
    }
    return plan;
}

std::uint64_t KitPlanner::BytesLeavingAlone(const WideString& id) const
{
    return m_index.Select(PlanDeletePrefixes(m_allFeatures, {id})).bytes;
}

} // namespace vorlane
