#include "cli/feature_choice.h"

#include "cli/feature_output.h"
#include "operation/selection_file.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace vorlane::cli {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool Matches(const std::string& pattern, const WideString& id)
{
    return ::fnmatch(pattern.c_str(), WideToNarrow(id).c_str(), 0) == 0;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string UnknownMessage(const IdMatch& choice)
{
    std::string message = "this kit offers no installfeature ";
    if (!choice.unknown.empty())
        message += Joined(choice.unknown);
    if (!choice.unmatched.empty())
        message += std::string(choice.unknown.empty() ? "" : " and none ") + "that matches " + Joined(choice.unmatched);
    return message + "; nothing was changed (\"vorlane-cli list KIT\" shows the ids)";
}

std::string IdList(const std::vector<RemovedFeature>& features)
{
    std::vector<std::string> ids;
    ids.reserve(features.size());
    for (const RemovedFeature& feature : features)
        ids.push_back(Quoted(OneLine(feature.id)));
    return Joined(ids);
}

} // namespace

Result<std::vector<WideString>> IdsFromFiles(const std::vector<std::string>& files)
{
    std::vector<WideString> ids;
    for (const std::string& file : files) {
        Result<std::vector<WideString>> read =
            file == "-" ? ReadSelectionFrom(STDIN_FILENO, "standard input") : ReadSelectionFile(file);
        if (!read)
            return read.status();
        ids.insert(ids.end(), read->begin(), read->end());
    }
    return ids;
}

IdMatch MatchSelection(const std::vector<ListedFeature>& listed, const std::vector<RemovedFeature>& removedEarlier,
                       const Selection& selection)
{
    IdMatch choice;
    // In the order first named; patterns add their matches in list order.
    std::vector<WideString> named;
    const auto name = [&named](const WideString& id) {
        if (std::find(named.begin(), named.end(), id) == named.end())
            named.push_back(id);
    };
    std::set<WideString> gone;
    const auto isListed = [&](const WideString& id) {
        return std::any_of(listed.begin(), listed.end(), [&](const ListedFeature& f) { return f.id == id; });
    };
    // Records the installfeatures that earlier runs removed and test selects;
    // true when there is one. With --keep such an id cannot be kept: it
    // counts as unknown.
    const auto removedAlready = [&](const auto& test) {
        if (selection.keep)
            return false;
        bool found = false;
        for (const RemovedFeature& feature : removedEarlier) {
            if (!test(feature.id) || isListed(feature.id))
                continue;
            found = true;
            if (gone.insert(feature.id).second)
                choice.alreadyRemoved.push_back(feature);
        }
        return found;
    };

    for (const WideString& id : selection.ids) {
        const auto same = [&](const WideString& other) { return other == id; };
        if (isListed(id))
            name(id);
        else if (!removedAlready(same) &&
                 std::find(choice.unknown.begin(), choice.unknown.end(), Quoted(OneLine(id))) == choice.unknown.end()) {
            choice.unknown.push_back(Quoted(OneLine(id)));
            choice.notOffered.push_back(WideToNarrow(id));
        }
    }
    for (const std::string& pattern : selection.patterns) {
        const auto matches = [&](const WideString& id) { return Matches(pattern, id); };
        bool any = false;
        for (const ListedFeature& feature : listed)
            if (matches(feature.id)) {
                name(feature.id);
                any = true;
            }
        if (!any && !removedAlready(matches)) {
            choice.unmatched.push_back(Quoted(OneLine(std::string_view(pattern))));
            choice.notOffered.push_back(pattern);
        }
    }
    const auto byId = [&listed](const WideString& id) {
        return *std::find_if(listed.begin(), listed.end(), [&](const ListedFeature& f) { return f.id == id; });
    };
    if (!selection.keep) {
        for (const WideString& id : named)
            choice.chosen.push_back(byId(id));
        return choice;
    }
    for (const ListedFeature& feature : listed)
        if (std::find(named.begin(), named.end(), feature.id) == named.end())
            choice.chosen.push_back(feature);
    return choice;
}

std::vector<RemovedFeature> RemovedByEarlierRuns(const NarrowString& kitFolder)
{
    std::vector<RemovedFeature> removed;
    for (FoundRecord& found : KitRunRecords(kitFolder))
        if (found.record)
            removed.insert(removed.end(), found.record->removed.begin(), found.record->removed.end());
    return removed;
}

ChosenFeatures ChooseOrExplain(const CommandLine& line, Kit& kit, const Reporter& report)
{
    ChosenFeatures result;
    const Result<std::vector<WideString>> fromFiles = IdsFromFiles(line.idsFrom);
    if (!fromFiles) {
        result.failure = report.Fail(kBadSelection, fromFiles.message());
        return result;
    }
    Selection selection;
    for (const std::string& id : line.ids)
        selection.ids.push_back(NarrowToWide(id));
    selection.ids.insert(selection.ids.end(), fromFiles->begin(), fromFiles->end());
    selection.patterns = line.patterns;
    selection.keep = line.keep;

    IdMatch choice = MatchSelection(kit.ListedFeatures(), RemovedByEarlierRuns(kit.Location()), selection);
    const bool notOffered = !choice.unknown.empty() || !choice.unmatched.empty();
    if (notOffered && !line.skipUnknown) {
        result.failure = report.Fail(kUnknownIds, UnknownMessage(choice));
        return result;
    }
    if (choice.chosen.empty()) {
        std::string why = line.keep ? "every installfeature that can be removed is kept"
                          : choice.alreadyRemoved.empty()
                              ? "this kit offers none of the installfeatures named"
                              : "an earlier run removed " + IdList(choice.alreadyRemoved) + " already";
        if (notOffered && !line.keep && !choice.alreadyRemoved.empty())
            why += ", and this kit offers none of the others";
        result.failure = report.Fail(kNothingToDo, "nothing to remove: " + why);
        return result;
    }
    if (notOffered)
        report.Note("Left out, not offered by this kit: " + Joined(choice.unknown) +
                    (choice.unknown.empty() || choice.unmatched.empty() ? "" : ", ") + Joined(choice.unmatched));
    if (!choice.alreadyRemoved.empty())
        report.Note("Left out, removed by an earlier run already: " + IdList(choice.alreadyRemoved));
    result.skipped = std::move(choice.notOffered);
    result.features = std::move(choice.chosen);
    result.alreadyRemoved = std::move(choice.alreadyRemoved);
    return result;
}

} // namespace vorlane::cli
