/*
 * Checks one kit, reports the result as a JSON object or as text, and turns it into an exit
 * status. RunCheckCommand finds the kit folder, has CheckKit fill one KitCheck, and hands that to
 * CheckJson or CheckText, which only format it. A kit that cannot be found or checked ends the
 * command early, while findings are printed as a normal result and affect only the status returned
 * at the end.
 */
#include "cli/check_command.h"

#include "cli/check_texts.h"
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
    // Only findings decide this: a kit with two unverified entries and no findings is still ok, in
    // agreement with the exit status.
    object["ok"] = check.findings.empty();
    object["findings"] = check.findings;
    object["installfeatureCount"] = check.installFeatures;
    object["selectable"] = FeaturesJson(check.selectable);
    object["entryCount"] = check.entries;
    object["entriesChecked"] = check.entriesChecked;
    object["entriesDamaged"] = check.entriesDamaged;
    // Starts as an explicit array so that a kit without unverified entries gives [] rather than
    // null.
    nlohmann::ordered_json unverified = nlohmann::ordered_json::array();
    for (const UnverifiedEntry& entry : check.unverified)
        unverified.push_back({{"name", entry.name}, {"reason", entry.reason}});
    object["unverified"] = std::move(unverified);
    // As version 1.1 gave them, for the scripts written then.
    object["recordsOnly"] = UnverifiedLabels(check.unverified);
    object["archiveBackups"] = check.archiveBackups;
    object["manifestBackups"] = check.manifestBackups;
    object["runRecords"] = check.runRecords;
    object["interrupted"] = check.interrupted;
    return object;
}

// "1 entry", "2 entries".
std::string Entries(std::uint64_t count)
{
    return std::to_string(count) + std::string(count == 1 ? kCheckEntry : kCheckEntries);
}

void ListLines(std::ostream& out, std::string_view heading, const std::vector<std::string>& lines)
{
    // An empty list still prints its heading, with kCheckNone on the same line, so the reader sees
    // that the group was looked at.
    out << heading << (lines.empty() ? kCheckNone : "") << '\n';
    for (const std::string& line : lines)
        out << kCheckIndent << line << '\n';
}

std::string CheckText(const KitCheck& check)
{
    std::ostringstream out;
    out << kCheckKit << check.kitFolder << '\n';
    out << kCheckInstallfeatures << check.installFeatures << kCheckInManifest << check.selectable.size()
        << kCheckRemovable << '\n';
    if (!check.archiveRead) {
        out << kCheckArchiveNotRead << '\n';
    } else {
        out << kCheckArchive << Entries(check.entries) << ", " << check.entriesChecked << kCheckChecked;
        // The damaged and unverified counts appear only when above zero, so an archive without
        // either gets a short line ending after the checked count.
        if (check.entriesDamaged > 0)
            out << ", " << check.entriesDamaged << kCheckDamaged;
        if (!check.unverified.empty())
            out << ", " << check.unverified.size() << kCheckNotVerified;
        out << '\n';
    }
    if (!check.unverified.empty())
        ListLines(out, kCheckUnverifiedHeading, UnverifiedLabels(check.unverified));
    ListLines(out, kCheckArchiveBackups, check.archiveBackups);
    ListLines(out, kCheckManifestBackups, check.manifestBackups);
    ListLines(out, kCheckRunRecords, check.runRecords);
    // Three endings: findings are listed under their count; without findings, unverified entries
    // qualify the good news; only when both are empty does the text say all is well.
    if (!check.findings.empty()) {
        const std::string heading = std::to_string(check.findings.size()) +
                                    std::string(check.findings.size() == 1 ? kCheckFinding : kCheckFindings);
        ListLines(out, heading, check.findings);
    } else if (!check.unverified.empty()) {
        out << kCheckNoFindingsBut << Entries(check.unverified.size()) << kCheckNotCheckedEnd << '\n';
    } else {
        out << kCheckAllWell << '\n';
    }
    return out.str();
}

} // namespace

int RunCheckCommand(const CommandLine& line)
{
    Reporter report(line.json, line.quiet, line.kit);
    // No recovery first: what an interrupted run left is what check reports.
    const auto [location, notFound] = KitFolderOrExplain(line, report);
    // KitFolderOrExplain has already reported the reason, so its status is passed on without a
    // second message.
    if (!location)
        return notFound;
    const Result<KitCheck> check = CheckKit(*location, 0, line.language);
    if (!check)
        return report.Fail(kNotAKit, "not a kit: " + OneLineMessage(check.message()));
    // Findings are a result, not a failure: the object lists them, the status says so.
    const int written =
        line.json ? report.Result(CheckJson(report.Object(), *check)) : report.Result(CheckText(*check));
    // A report that could not be delivered takes precedence, so its status is not replaced by the
    // one for the findings.
    if (written != kExitSuccess)
        return written;
    return check->findings.empty() ? kExitSuccess : kExitFailed;
}

} // namespace vorlane::cli
