#include "cli/check_command.h"

#include "cli/exit_codes.h"
#include "cli/feature_output.h"
#include "cli/kit_argument.h"
#include "manifest/kit.h"
#include "operation/kit_check.h"

#include <iostream>
#include <sstream>

namespace vorlane::cli {
namespace {

nlohmann::ordered_json CheckJson(const KitCheck& check)
{
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const WideString& id : check.selectable)
        ids.push_back(WideToNarrow(id));
    return {
        {"kit", check.kitFolder},
        {"ok", check.findings.empty()},
        {"findings", check.findings},
        {"installfeatures", check.installFeatures},
        {"selectable", ids},
        {"entries", check.entries},
        {"entriesChecked", check.entriesChecked},
        {"recordsOnly", check.recordsOnly},
        {"archiveBackups", check.archiveBackups},
        {"manifestBackups", check.manifestBackups},
        {"runRecords", check.runRecords},
        {"interrupted", check.interrupted},
    };
}

void ListLines(std::ostream& out, const char* heading, const std::vector<std::string>& lines)
{
    out << heading << (lines.empty() ? " none\n" : "\n");
    for (const std::string& line : lines)
        out << "     " << line << '\n';
}

std::string CheckText(const KitCheck& check)
{
    std::ostringstream out;
    out << "Kit: " << check.kitFolder << '\n';
    out << "Installfeatures: " << check.installFeatures << " in the manifest, " << check.selectable.size()
        << " that can be removed\n";
    out << "Archive: " << check.entries << " entries, " << check.entriesChecked
        << " of them checked against their CRC-32 and sizes\n";
    if (!check.recordsOnly.empty())
        ListLines(out, "Only their records checked (their data needs a method this build lacks):", check.recordsOnly);
    ListLines(out, "Archive backups:", check.archiveBackups);
    ListLines(out, "Manifest backups:", check.manifestBackups);
    ListLines(out, "Run records for restore:", check.runRecords);
    if (check.findings.empty())
        out << "All is well.\n";
    else
        ListLines(out, "Findings:", check.findings);
    return out.str();
}

} // namespace

int RunCheckCommand(const CommandLine& line)
{
    if (!KitArgumentExists(line.kit)) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return kExitBadInput;
    }
    const Result<KitCheck> check = CheckKit(KitLocationOfGivenPath(line.kit));
    if (!check) {
        std::cerr << check.message() << '\n';
        return kExitBadInput;
    }
    std::cout << (line.json ? JsonText(CheckJson(*check)) : CheckText(*check));
    return check->findings.empty() ? kExitSuccess : kExitFailed;
}

} // namespace vorlane::cli
