#pragma once

#include "engine/archive_engine.h"
#include "engine/tools_engine.h"
#include "sys/status.h"

#include <memory>

namespace vorlane {

// The engine of a kind, with the settings that the tools engine needs.
Result<std::unique_ptr<ArchiveEngine>> MakeEngine(EngineKind kind, const ToolsEngineSettings& tools);

} // namespace vorlane
