#include "cli/kit_loading.h"

#include "cli/exit_codes.h"
#include "cli/kit_argument.h"
#include "cli/properties_trace.h"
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
    const std::optional<NarrowString> location = KitLocationOfArgument(line.kit);
    if (!location) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return {nullptr, kExitBadInput};
    }
    if (!RecoverKitOrExplain(*location))
        return {nullptr, kExitFailed};
    KitLoad load = LoadManifest(*location, PropertiesTraceFor(line.verbose));
    if (!load.kit)
        std::cerr << load.message << '\n';
    return {std::move(load.kit), kExitBadInput};
}

} // namespace vorlane::cli
