#pragma once

#include "engine/archive_engine.h"
#include "zip/zip_rewrite.h"

#include <string_view>
#include <utility>

namespace vorlane {

inline constexpr std::string_view kBackingUpStatus = "Backing up updateSite.zip";
inline constexpr std::string_view kWritingStatus = "Writing new updateSite.zip";

// Rewrites the archive in-process and never expands it: the kept entries
// are copied untouched into the new file the run gives it in the kit
// folder, and nothing goes outside the kit folder; entries that could not safely reach a file system (links, "../"
// names, duplicates) are copied as bytes like any other.
//
// Before the new archive takes the name, it is read back as it is written:
// hashed for the run record, every kept entry's records checked and its data
// against its CRC-32 and sizes (unless settings say not to), on all cores
// while the copy goes on; a damaged entry fails the run, naming it.
struct DirectEngineSettings {
    bool verify = true;
    unsigned threads = 0;   // for the check; 0: one per core
    CopiedPiece afterPiece; // for tests: damages the copy
};

class DirectEngine : public ArchiveEngine {
public:
    explicit DirectEngine(DirectEngineSettings settings = {}) : m_settings(std::move(settings)) {}
    EngineKind Kind() const override { return EngineKind::Direct; }
    Result<std::unique_ptr<ArchiveRewrite>> Begin(ArchiveTask task, StageObserver& observer) override;

private:
    DirectEngineSettings m_settings;
};

} // namespace vorlane
