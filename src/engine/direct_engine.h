#pragma once

#include "engine/archive_engine.h"

#include <string_view>

namespace vorlane {

inline constexpr std::string_view kBackingUpStatus = "Backing up updateSite.zip";
inline constexpr std::string_view kWritingStatus = "Writing new updateSite.zip";

// Rewrites the archive in-process and never expands it: the original gets
// its backup name as a second name, the kept entries are copied untouched
// into a new file beside it in the kit folder, which is synced and renamed
// over updateSite.zip. updateSite.zip is never missing, the original is
// always whole under one of its names, and nothing goes outside the kit
// folder; entries that could not safely reach a file system (links, "../"
// names, duplicates) are copied as bytes like any other.
class DirectEngine : public ArchiveEngine {
public:
    EngineKind Kind() const override { return EngineKind::Direct; }
    Result<std::unique_ptr<ArchiveRewrite>> Begin(ArchiveTask task, StageObserver& observer) override;
};

} // namespace vorlane
