#include "cli/kit_loading.h"

#include "cli/kit_argument.h"
#include "cli/properties_trace.h"
#include "manifest/kit.h"

#include <iostream>

namespace vorlane::cli {

std::unique_ptr<Kit> LoadKitOrExplain(const CommandLine& line)
{
    if (!KitArgumentExists(line.kit)) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return nullptr;
    }
    Result<std::unique_ptr<Kit>> kit = LoadManifest(KitLocationOfGivenPath(line.kit), PropertiesTraceFor(line.verbose));
    if (!kit) {
        std::cerr << kit.message() << '\n';
        return nullptr;
    }
    return std::move(kit).value();
}

} // namespace vorlane::cli
