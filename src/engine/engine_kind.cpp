/*
 * Converts engine kinds to their names and back; parsing compares with the printed names, so both
 * directions agree, and case matters.
 */
#include "engine/engine_kind.h"

namespace vorlane {

std::string_view EngineKindName(EngineKind kind)
{
    switch (kind) {
    case EngineKind::Tools:
        return "tools";
    case EngineKind::Direct:
        return "direct";
    }
    return "tools";
}

std::optional<EngineKind> ParseEngineKind(std::string_view name)
{
    // A new kind must be added to this list too, or its name is not recognised.
    for (const EngineKind kind : {EngineKind::Tools, EngineKind::Direct})
        if (name == EngineKindName(kind))
            return kind;
    return std::nullopt;
}

} // namespace vorlane
