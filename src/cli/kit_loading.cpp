#include "cli/kit_loading.h"

#include "cli/kit_argument.h"
#include "cli/properties_trace.h"
#include "operation/kit_recovery.h"

#include <iostream>

namespace vorlane::cli {

std::optional<NarrowString> KitFolderOrExplain(const CommandLine& line, Reporter& report)
{
    if (!KitArgumentExists(line.kit)) {
        static_cast<void>(report.Fail(kNotAKit, MissingKitMessage(line.kit)));
        return std::nullopt;
    }
    NarrowString location = KitLocationOfGivenPath(line.kit);
    report.SetKit(location);
    return location;
}

int RecoverKitOrExplain(const NarrowString& location, const Reporter& report)
{
    const Result<KitRecovery> recovered = RecoverKit(location);
    if (!recovered)
        return report.Fail(kRunFailed, OneLineMessage(recovered.message()));
    if (recovered->outcome == RecoveryOutcome::CannotRecover)
        return report.Fail(kCannotRecoverKit, OneLineMessage(RecoveryHeadline(*recovered)));
    // Not a note: what happened to the kit is told even when quiet.
    if (recovered->outcome == RecoveryOutcome::Recovered)
        std::cerr << "vorlane-cli: " << OneLineMessage(RecoveryHeadline(*recovered)) << std::endl;
    return kExitSuccess;
}

std::string OneLineMessage(const std::string& boxed)
{
    std::string line;
    std::size_t start = 0;
    while (start < boxed.size()) {
        const std::size_t end = std::min(boxed.find('\n', start), boxed.size());
        std::string piece = boxed.substr(start, end - start);
        start = end + 1;
        const std::size_t first = piece.find_first_not_of(' ');
        if (first == std::string::npos || piece == kChooseAgain)
            continue;
        piece = piece.substr(first);
        // A heading ends in a colon and is followed by its path.
        if (!line.empty())
            line += line.back() == ':' ? " " : "; ";
        line += piece;
    }
    return line;
}

CommandKit LoadKitOrExplain(const CommandLine& line, Reporter& report)
{
    const std::optional<NarrowString> location = KitFolderOrExplain(line, report);
    if (!location)
        return {nullptr, kNotAKit.status};
    if (const int failed = RecoverKitOrExplain(*location, report); failed != kExitSuccess)
        return {nullptr, failed};
    Result<std::unique_ptr<Kit>> kit = LoadManifest(*location, PropertiesTraceFor(line.verbose));
    if (!kit)
        return {nullptr, report.Fail(kNotAKit, "not a kit: " + OneLineMessage(kit.message()))};
    return {std::move(kit).value(), kExitSuccess};
}

} // namespace vorlane::cli
