#pragma once

#include "engine/archive_engine.h"
#include "engine/engine_texts.h"

#include <string_view>

namespace vorlane {

// A run's private area in the temporary folder: this and a unique ending.
inline constexpr std::string_view kAreaPrefix = "vorlane-";
inline constexpr std::string_view kWorkFolderName = "{6D726D3C_9BC0_471B_B223_DFF5C7472BB8}";

struct ToolsEngineSettings {
    NarrowString zipTool = "zip"; // a path, or a name looked up on PATH
    NarrowString unzipTool = "unzip";
    NarrowString shell = "/bin/sh"; // runs the scripts
    NarrowString tempRoot;          // where the private area is made; ends with a separator; empty: none
};

// Expands the archive with unzip into a private area of the temporary
// folder, deletes the selected files there and packs the rest with zip into
// a new archive, which replaces updateSite.zip once it is whole and synced.
// The original gets its backup name as a second name first, so it is always
// whole at one of its names. The scripts hold fixed text; every path reaches
// them as an argument.
class ToolsEngine : public ArchiveEngine {
public:
    explicit ToolsEngine(ToolsEngineSettings settings) : m_settings(std::move(settings)) {}
    EngineKind Kind() const override { return EngineKind::Tools; }
    // Removes the areas of killed runs and makes this run's, locked.
    Result<std::unique_ptr<ArchiveRewrite>> Begin(ArchiveTask task, StageObserver& observer) override;

private:
    ToolsEngineSettings m_settings;
};

} // namespace vorlane
