/*
 * Compares what two kits offer and reports the differences as text or JSON. Both kits are loaded
 * first, the old one before the new; their feature lists are compared, and a selection, when
 * given, is then fitted to the new kit using that comparison. The exit status carries the answer
 * as well, so a script can tell equal kits from different ones without reading the report.
 */
#include "cli/diff_command.h"

#include "cli/feature_choice.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "operation/kit_diff.h"

namespace vorlane::cli {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FeatureLine(const ListedFeature& feature)
{
    return "  " + OneLine(feature.displayName) + "  (" + OneLine(feature.id) + ")\n";
}

// Builds the report section by section, in a fixed order. An empty fit means that no selection was
// given, and the part about it is then left out.
std::string DiffText(const KitDifference& difference, const std::optional<SelectionFit>& fit)
{
    std::string text;
    // Writes a heading such as "Added (2):" and nothing at all for a count of 0; the loop after
    // each call then has nothing to add either.
    const auto section = [&text](std::string_view heading, std::size_t count) {
        if (count > 0)
            text += std::string(heading) + " (" + std::to_string(count) + "):\n";
    };
    section("Added", difference.added.size());
    for (const ListedFeature& feature : difference.added)
        text += FeatureLine(feature);
    section("Dropped", difference.dropped.size());
    for (const ListedFeature& feature : difference.dropped)
        text += FeatureLine(feature);
    section("Renamed", difference.renamed.size());
    for (const RenamedFeature& feature : difference.renamed)
        text += "  " + Quoted(OneLine(feature.oldName)) + " -> " + Quoted(OneLine(feature.newName)) + "  (" +
                OneLine(feature.id) + ")\n";
    section("Resized", difference.resized.size());
    for (const ResizedFeature& feature : difference.resized)
        text += "  " + OneLine(feature.name) + "  (" + OneLine(feature.id) + "): " + std::to_string(feature.oldSize) +
                " -> " + std::to_string(feature.newSize) + " bytes uncompressed\n";
    if (difference.Empty())
        text += "The two kits offer the same installfeatures, with the same names and sizes.\n";
    // Everything below reads through fit, so this return must stay ahead of it.
    if (!fit)
        return text;
    text += "The selection:\n";
    // Neither list has entries, so the two loops below add nothing after this line.
    if (fit->notOffered.empty() && fit->newMatches.empty())
        text += "  fits the new kit as it fitted the old one\n";
    for (const std::string& gone : fit->notOffered)
        text += "  not offered by the new kit: " + Quoted(OneLine(std::string_view(gone))) + "\n";
    // FeatureLine begins with two blanks; substr(1) drops one, so that a single blank follows the
    // colon.
    for (const ListedFeature& added : fit->newMatches)
        text += "  new, and named by it:" + FeatureLine(added).substr(1);
    return text;
}

// Adds to the object it is given and returns it. The keys appear in the order they are set here,
// because ordered_json keeps insertion order.
nlohmann::ordered_json DiffJson(nlohmann::ordered_json object, const NarrowString& oldKit,
                                const KitDifference& difference, const std::optional<SelectionFit>& fit)
{
    object["old"] = oldKit;
    object["added"] = FeaturesJson(difference.added);
    object["dropped"] = FeaturesJson(difference.dropped);
    // Made an array explicitly: without a renamed feature a default value would be written as
    // null, not as an empty list.
    nlohmann::ordered_json renamed = nlohmann::ordered_json::array();
    for (const RenamedFeature& feature : difference.renamed) {
        // The item carries the new name as its regular one; the old name is added beside it.
        nlohmann::ordered_json item = FeatureJson(feature.id, feature.newName);
        item["oldName"] = WideToNarrow(feature.oldName);
        renamed.push_back(std::move(item));
    }
    object["renamed"] = std::move(renamed);
    nlohmann::ordered_json resized = nlohmann::ordered_json::array();
    for (const ResizedFeature& feature : difference.resized) {
        nlohmann::ordered_json item = FeatureJson(feature.id, feature.name);
        item["uncompressedSize"] = feature.newSize;
        item["oldUncompressedSize"] = feature.oldSize;
        resized.push_back(std::move(item));
    }
    object["resized"] = std::move(resized);
    // Present even without a selection, then with two empty lists, so a reader can rely on the
    // keys. It follows that the lists alone do not show whether a selection was given.
    nlohmann::ordered_json selection;
    selection["notOffered"] = fit ? fit->notOffered : std::vector<std::string>();
    selection["newMatches"] = FeaturesJson(fit ? fit->newMatches : std::vector<ListedFeature>());
    object["selection"] = std::move(selection);
    // Rests on the same test as the exit status, so the two agree whenever the report could be
    // written.
    object["differences"] = !difference.Empty();
    return object;
}

} // namespace

int RunDiffCommand(const CommandLine& line)
{
    // Made with the new kit's path, so failures are reported under that path, even one from
    // loading the old kit.
    Reporter report(line.json, line.quiet, line.otherKit);
    // The old kit first: the object's "kit" is the new one.
    const CommandKit oldKit = LoadKitOrExplain(line, report);
    if (!oldKit.kit)
        return oldKit.failureExit;
    // Loading takes a whole command line, so the new kit goes into a copy as its main kit; all
    // other settings stay the same for both.
    CommandLine newLine = line;
    newLine.kit = line.otherKit;
    const CommandKit newKit = LoadKitOrExplain(newLine, report);
    if (!newKit.kit)
        return newKit.failureExit;

    std::optional<SelectionFit> fit;
    // The order of the arguments gives the direction: what only the second list has counts as
    // added.
    const KitDifference difference = CompareKits(oldKit.kit->ListedFeatures(), newKit.kit->ListedFeatures());
    if (line.ChoosesFeatures()) {
        // Only files and patterns are used here, since the parser leaves line.ids empty for a
        // command with two kits. A selection that cannot be read ends the run before any report is
        // written.
        Result<std::vector<WideString>> ids = IdsFromFiles(line.idsFrom);
        if (!ids)
            return report.Fail(kBadSelection, ids.message());
        fit = FitSelection(difference, newKit.kit->ListedFeatures(), *ids, line.patterns);
    }
    const int written = line.json ? report.Result(DiffJson(report.Object(), oldKit.kit->Location(), difference, fit))
                                  : report.Result(DiffText(difference, fit));
    // A report that could not be delivered outweighs the comparison: its status is returned, not
    // the one for equal or different kits.
    if (written != kExitSuccess)
        return written;
    // Here kExitFailed means that the kits differ, not that the run went wrong.
    return difference.Empty() ? kExitSuccess : kExitFailed;
}

} // namespace vorlane::cli
