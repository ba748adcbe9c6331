#include "cli/kit_loading.h"

#include "cli/kit_argument.h"
#include "cli/properties_trace.h"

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

std::unique_ptr<Kit> LoadKitOrExplain(const CommandLine& line, Reporter& report)
{
    const std::optional<NarrowString> location = KitFolderOrExplain(line, report);
    if (!location)
        return nullptr;
    Result<std::unique_ptr<Kit>> kit = LoadManifest(*location, PropertiesTraceFor(line.verbose));
    if (!kit) {
        static_cast<void>(report.Fail(kNotAKit, "not a kit: " + OneLineMessage(kit.message())));
        return nullptr;
    }
    return std::move(kit).value();
}

} // namespace vorlane::cli
