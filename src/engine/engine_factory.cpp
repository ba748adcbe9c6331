#include "engine/engine_factory.h"

#include "engine/direct_engine.h"

namespace vorlane {

Result<std::unique_ptr<ArchiveEngine>> MakeEngine(EngineKind kind, const ToolsEngineSettings& tools,
                                                  const DirectEngineSettings& direct)
{
    switch (kind) {
    case EngineKind::Tools:
        return std::unique_ptr<ArchiveEngine>(std::make_unique<ToolsEngine>(tools));
    case EngineKind::Direct:
        return std::unique_ptr<ArchiveEngine>(std::make_unique<DirectEngine>(direct));
    }
    return Status::Failure("the " + std::string(EngineKindName(kind)) + " engine is not available in this build");
}

} // namespace vorlane
