#include "cli/kit_loading.h"

#include "cli/exit_codes.h"
#include "cli/kit_argument.h"
#include "cli/properties_trace.h"
#include "manifest/kit.h"
#include "operation/kit_recovery.h"

#include <iostream>

namespace vorlane::cli {

bool RecoverKitOrExplain(const NarrowString& location)
{
    const Result<std::string> recovered = RecoverKit(location);
    if (!recovered) {
        std::cerr << "vorlane-cli: " << recovered.message() << '\n';
        return false;
    }
    if (!recovered->empty())
        std::cerr << "vorlane-cli: " << *recovered << '\n';
    return true;
}

CommandKit LoadKitOrExplain(const CommandLine& line)
{
    if (!KitArgumentExists(line.kit)) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return {nullptr, kExitBadInput};
    }
    const NarrowString location = KitLocationOfGivenPath(line.kit);
    if (!RecoverKitOrExplain(location))
        return {nullptr, kExitFailed};
    Result<std::unique_ptr<Kit>> kit = LoadManifest(location, PropertiesTraceFor(line.verbose));
    if (!kit) {
        std::cerr << kit.message() << '\n';
        return {nullptr, kExitBadInput};
    }
    return {std::move(kit).value(), kExitBadInput};
}

} // namespace vorlane::cli
