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

bool RecoverKitOrExplain(const NarrowString& location, const Reporter& report)
{
    const Result<std::string> recovered = RecoverKit(location);
    if (!recovered) {
        static_cast<void>(report.Fail(kRunFailed, OneLineMessage(recovered.message())));
        return false;
    }
    // Not a note: what happened to the kit is told even when quiet.
    if (!recovered->empty())
        std::cerr << "vorlane-cli: " << OneLineMessage(*recovered) << std::endl;
    return true;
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

CommandKit LoadKitOrExplain(const CommandLine& line, Reporter& report)
{
    const std::optional<NarrowString> location = KitFolderOrExplain(line, report);
    if (!location)
        return {nullptr, kNotAKit.status};
    if (!RecoverKitOrExplain(*location, report))
        return {nullptr, kRunFailed.status};
    Result<std::unique_ptr<Kit>> kit = LoadManifest(*location, PropertiesTraceFor(line.verbose), line.language);
    if (!kit)
        return {nullptr, report.Fail(kNotAKit, "not a kit: " + OneLineMessage(kit.message()))};
    return {std::move(kit).value(), kExitSuccess};
}

} // namespace vorlane::cli
