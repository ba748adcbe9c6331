#pragma once

#include "engine/archive_engine.h"
#include "engine/direct_engine.h"
#include "engine/tools_engine.h"
#include "sys/status.h"

#include <memory>

namespace vorlane {

// The engine of a kind, with the settings that it needs.
Result<std::unique_ptr<ArchiveEngine>> MakeEngine(EngineKind kind, const ToolsEngineSettings& tools,
                                                  const DirectEngineSettings& direct = {});

} // namespace vorlane
