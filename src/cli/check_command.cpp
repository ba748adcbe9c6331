#include "cli/check_command.h"

#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "operation/kit_check.h"

#include <sstream>

namespace vorlane::cli {
namespace {

// Counts are "...Count", as "entryCount" is in plan and trim: "entries" and
// "installfeatures" name lists wherever they appear.
nlohmann::ordered_json CheckJson(nlohmann::ordered_json object, const KitCheck& check)
{
    object["ok"] = check.findings.empty();
    object["findings"] = check.findings;
    object["installfeatureCount"] = check.installFeatures;
    object["selectable"] = FeaturesJson(check.selectable);
    object["entryCount"] = check.entries;
    object["entriesChecked"] = check.entriesChecked;
    object["recordsOnly"] = check.recordsOnly;
    object["archiveBackups"] = check.archiveBackups;
    object["manifestBackups"] = check.manifestBackups;
    object["runRecords"] = check.runRecords;
    object["interrupted"] = check.interrupted;
    return object;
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
    Reporter report(line.json, line.quiet, line.kit);
    // No recovery first: what an interrupted run left is what check reports.
    const auto [location, notFound] = KitFolderOrExplain(line, report);
    if (!location)
        return notFound;
    const Result<KitCheck> check = CheckKit(*location);
    if (!check)
        return report.Fail(kNotAKit, "not a kit: " + OneLineMessage(check.message()));
    // Findings are a result, not a failure: the object lists them, the status says so.
    const int written =
        line.json ? report.Result(CheckJson(report.Object(), *check)) : report.Result(CheckText(*check));
    if (written != kExitSuccess)
        return written;
    return check->findings.empty() ? kExitSuccess : kExitFailed;
}

} // namespace vorlane::cli
