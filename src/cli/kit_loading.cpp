#include "cli/kit_loading.h"

#include "cli/kit_argument.h"
#include "cli/properties_trace.h"
#include "operation/kit_recovery.h"

#include <iostream>

namespace vorlane::cli {

KitFolderArgument KitFolderOrExplain(const CommandLine& line, Reporter& report)
{
    const Result<bool> exists = KitArgumentExists(line.kit);
    if (!exists)
        return {std::nullopt, report.Fail(kRunFailed, exists.message())};
    if (!*exists)
        return {std::nullopt, report.Fail(kNotAKit, MissingKitMessage(line.kit))};
    Result<NarrowString> location = KitLocationOfGivenPath(line.kit);
    if (!location)
        return {std::nullopt, report.Fail(kRunFailed, location.message())};
    report.SetKit(*location);
    return {std::move(location).value(), kExitSuccess};
}

// An outcome other than the two tested here is a success and prints nothing.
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

KitFolderArgument RecoveredKitFolderOrExplain(const CommandLine& line, Reporter& report)
{
    KitFolderArgument folder = KitFolderOrExplain(line, report);
    if (!folder.location)
        return folder;
    if (const int unrecovered = RecoverKitOrExplain(*folder.location, report); unrecovered != kExitSuccess)
        return {std::nullopt, unrecovered};
    return folder;
}

// For example, the lines "Cannot read:", "  /kit/a" and "Try later" become "Cannot read: /kit/a.
// Try later". A following line that starts with a lowercase letter or a slash is joined with "; "
// unless the text so far ends in a colon or full stop.
std::string OneLineMessage(const std::string& boxed)
{
    std::string line;
    std::size_t start = 0;
    while (start < boxed.size()) {
        // Without a further line break find returns npos, and min turns that into the end of the
        // text, so the last line needs no break after it.
        const std::size_t end = std::min(boxed.find('\n', start), boxed.size());
        std::string piece = boxed.substr(start, end - start);
        start = end + 1;
        const std::size_t first = piece.find_first_not_of(' ');
        if (first == std::string::npos || piece == kChooseAgain)
            continue;
        piece = piece.substr(first);
        // A heading ends in a colon and is followed by its path; a sentence
        // is followed by the next one, ended first when it has no full stop.
        if (!line.empty()) {
            const bool sentence = piece.front() >= 'A' && piece.front() <= 'Z';
            if (line.back() == ':' || line.back() == '.')
                line += ' ';
            else
                line += sentence ? ". " : "; ";
        }
        line += piece;
    }
    return line;
}

// failureExit matters only when the kit pointer is null; a manifest that cannot be loaded counts
// as kNotAKit.
CommandKit LoadKitOrExplain(const CommandLine& line, Reporter& report)
{
    const auto [location, failed] = RecoveredKitFolderOrExplain(line, report);
    if (!location)
        return {nullptr, failed};
    Result<std::unique_ptr<Kit>> kit = LoadManifest(*location, PropertiesTraceFor(line.verbose), line.language);
    if (!kit)
        return {nullptr, report.Fail(kNotAKit, "not a kit: " + OneLineMessage(kit.message()))};
    return {std::move(kit).value(), kExitSuccess};
}

} // namespace vorlane::cli
