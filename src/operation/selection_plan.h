#pragma once

#include "manifest/install_feature.h"
#include "manifest/kit.h"
#include "operation/trim_plan.h"
#include "plan/archive_selection.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <vector>

namespace vorlane {

// Why a chosen installfeature takes no file out of the archive.
enum class NoFileReason {
    NoRequirements, // it names no update-site feature
    Shared,         // each requirement is shared with a kept installfeature, or has fewer than two dots
    NoMatch,        // no archive file begins with its deletion prefixes
};

struct FeatureWithoutFiles {
    WideString id;
    NoFileReason reason = NoFileReason::NoMatch;
};

// What removing one selection would do to the kit: the plan that
// PlanTrim makes, the archive's size now and after, and the chosen
// installfeatures that leave only the manifest.
struct SelectionPlan {
    TrimPlan removal;
    std::uint64_t archiveBytes = 0;
    std::uint64_t archiveBytesAfter = 0; // an estimate: the entries' records leave whole
    std::vector<FeatureWithoutFiles> withoutFiles;
};

// Plans any number of selections of one kit from a single reading of its
// archive's directory, so a plan can follow every change of a selection. It
// holds copies of what it needs and shares nothing with the kit, so it may
// plan on another thread. Its plans are those of PlanTrim.
class KitPlanner {
public:
    // From the kit's two paths (for the backup names), every installfeature
    // of its manifest, and its archive's listing (TrimSession::MakePlanner).
    KitPlanner(NarrowString archivePath, NarrowString manifestPath, InstallFeatureMap allFeatures,
               ArchiveListing listing);

    SelectionPlan Plan(const std::vector<WideString>& selectedIds) const;
    // The uncompressed bytes that would leave the archive with this one
    // installfeature chosen alone.
    std::uint64_t BytesLeavingAlone(const WideString& id) const;

private:
    NarrowString m_archivePath;
    NarrowString m_manifestPath;
    InstallFeatureMap m_allFeatures;
    ArchiveIndex m_index;
    std::uint64_t m_archiveBytes = 0;
};

} // namespace vorlane
