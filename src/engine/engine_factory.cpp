/*
 * Turns an engine kind into a new engine that the caller owns, passing on the settings of that
 * kind and ignoring the other's.
 */
#include "engine/engine_factory.h"

#include "engine/direct_engine.h"
#include "engine/engine_texts.h"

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
    // Reached only by a value without a case above; the caller gets a failure to show, not a null
    // engine.
    return Status::Failure(std::string(kEngineNotAvailableBefore) + std::string(EngineKindName(kind)) +
                           std::string(kEngineNotAvailableAfter));
}

} // namespace vorlane
