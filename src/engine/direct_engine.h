#pragma once

#include "engine/archive_engine.h"

#include <string_view>

namespace vorlane {

inline constexpr std::string_view kBackingUpStatus = "Backing up updateSite.zip";
inline constexpr std::string_view kWritingStatus = "Writing new updateSite.zip";

// Rewrites the archive in-process and never expands it: the kept entries
// are copied untouched into the new file the run gives it in the kit
// folder, and nothing goes outside the kit folder; entries that could not safely reach a file system (links, "../"
// names, duplicates) are copied as bytes like any other.
class DirectEngine : public ArchiveEngine {
public:
    EngineKind Kind() const override { return EngineKind::Direct; }
    Result<std::unique_ptr<ArchiveRewrite>> Begin(ArchiveTask task, StageObserver& observer) override;
};

} // namespace vorlane
