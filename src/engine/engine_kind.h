#pragma once

#include <optional>
#include <string_view>

namespace vorlane {

// The ways of rewriting the archive that a run can use.
enum class EngineKind {
    Tools,  // expand with unzip, delete the files, pack again with zip
    Direct, // copy the kept entries into a new archive, never expanding it
};

inline constexpr EngineKind kDefaultEngine = EngineKind::Direct;

// "tools", "direct": the names that command lines take and print.
std::string_view EngineKindName(EngineKind kind);
std::optional<EngineKind> ParseEngineKind(std::string_view name);

// "direct|tools", for usage texts and messages.
inline constexpr std::string_view kEngineChoices = "direct|tools";

} // namespace vorlane
