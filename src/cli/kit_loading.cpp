#include "cli/kit_loading.h"

#include "cli/kit_argument.h"
#include "cli/properties_trace.h"

#include <iostream>

namespace vorlane::cli {

std::unique_ptr<Kit> LoadKitOrExplain(const CommandLine& line)
{
    const std::optional<NarrowString> location = KitLocationOfArgument(line.kit);
    if (!location) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return nullptr;
    }
    Result<std::unique_ptr<Kit>> kit = LoadManifest(*location, PropertiesTraceFor(line.verbose));
    if (!kit) {
        std::cerr << kit.message() << '\n';
        return nullptr;
    }
    return std::move(kit).value();
}

} // namespace vorlane::cli
