/*
 * Turns what a command line names (typed ids, selection files, globs) into the installfeatures a
 * command should remove from a loaded kit. ChooseOrExplain drives it: it gathers the ids into one
 * Selection, has MatchSelection compare them with the kit's list and with what earlier runs
 * recorded as removed, then either reports a failure or returns the choice. MatchSelection prints
 * nothing and only sorts names into chosen, already removed and not offered. Whether a name that
 * is not offered stops the command is decided afterwards, by skipUnknown.
 */
#include "cli/feature_choice.h"

#include "cli/feature_output.h"
#include "cli/plan_output.h"
#include "operation/selection_file.h"

#include <fnmatch.h>
#include <unistd.h>

#include <unordered_map>
#include <unordered_set>

namespace vorlane::cli {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The glob must cover the whole id and is case-sensitive; with no flags set, "*" also matches "/"
// and a leading dot. An fnmatch error counts as no match.
bool Matches(const std::string& pattern, const std::string& id)
{
    return ::fnmatch(pattern.c_str(), id.c_str(), 0) == 0;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Works with either list empty: unknown "A" and unmatched "x*" give 'no installfeature "A" and
// none that matches "x*"', while "x*" alone gives 'no installfeature that matches "x*"'. With both
// empty the sentence would lack its object, so callers need at least one entry.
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

// Ids come back in file order with duplicates kept, since MatchSelection drops those. The first
// file that fails ends the reading, and no files at all is a success with no ids.
Result<std::vector<WideString>> IdsFromFiles(const std::vector<std::string>& files)
{
    std::vector<WideString> ids;
    for (const std::string& file : files) {
        const bool standardInput = file == "-";
        Result<std::vector<WideString>> read =
            standardInput ? ReadSelectionFrom(STDIN_FILENO, "standard input") : ReadSelectionFile(file);
        if (!read)
            return read.status();
        // A truncated file or an empty pipe must not pass for a choice.
        if (read->empty())
            return Status::Failure((standardInput ? std::string("standard input") : file) +
                                   ": the selection names no installfeature");
        ids.insert(ids.end(), read->begin(), read->end());
    }
    return ids;
}

IdMatch MatchSelection(const std::vector<ListedFeature>& listed, const std::vector<RemovedFeature>& removedEarlier,
                       const Selection& selection)
{
    IdMatch choice;
    // Every lookup goes through these indexes, so choosing costs what the
    // list and the selection hold, never their product. Their keys are views
    // of the ids in listed and removedEarlier, which outlive them.
    std::unordered_map<std::u16string_view, std::size_t> listedAt;
    listedAt.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        listedAt.emplace(listed[i].id, i);
    std::unordered_map<std::u16string_view, std::vector<std::size_t>> removedAt;
    for (std::size_t i = 0; i < removedEarlier.size(); ++i)
        removedAt[removedEarlier[i].id].push_back(i);

    // In the order first named; patterns add their matches in list order.
    std::vector<std::size_t> named;
    // Serves twice: it keeps an id that is named again, or also matched by a pattern, from being
    // chosen twice, and with keep it marks the rows to leave out of the removal.
    std::vector<bool> isNamed(listed.size(), false);
    const auto name = [&](std::size_t index) {
        if (!isNamed[index]) {
            isNamed[index] = true;
            named.push_back(index);
        }
    };
    // An id that several runs removed is reported once, from the first record that holds it. The
    // views point into removedEarlier rather than into choice.alreadyRemoved, whose strings may
    // move as it grows.
    std::unordered_set<std::u16string_view> gone;
    // Records an installfeature that an earlier run removed; with --keep
    // such an id cannot be kept: it counts as unknown.
    const auto recordGone = [&](const RemovedFeature& feature) {
        if (gone.insert(feature.id).second)
            choice.alreadyRemoved.push_back(feature);
    };

    std::unordered_set<std::string> unknown;
    // The kit's list is asked first, so an id that was removed once but is offered again is
    // chosen, not reported as gone.
    for (const WideString& id : selection.ids) {
        if (const auto found = listedAt.find(id); found != listedAt.end()) {
            name(found->second);
            continue;
        }
        const auto removed = removedAt.find(id);
        if (!selection.keep && removed != removedAt.end()) {
            for (const std::size_t i : removed->second)
                recordGone(removedEarlier[i]);
            continue;
        }
        std::string quoted = Quoted(OneLine(id));
        if (unknown.insert(quoted).second) {
            // The quoted one-line form is for messages; notOffered takes the id itself, which ends
            // up in the result's skipped list.
            choice.unknown.push_back(std::move(quoted));
            choice.notOffered.push_back(WideToNarrow(id));
        }
    }
    if (!selection.patterns.empty()) {
        // fnmatch needs narrow strings, so the ids are converted once here instead of once per
        // pattern.
        std::vector<std::string> listedNarrow;
        listedNarrow.reserve(listed.size());
        for (const ListedFeature& feature : listed)
            listedNarrow.push_back(WideToNarrow(feature.id));
        for (const std::string& pattern : selection.patterns) {
            bool any = false;
            for (std::size_t i = 0; i < listed.size(); ++i)
                if (Matches(pattern, listedNarrow[i])) {
                    name(i);
                    any = true;
                }
            // Earlier removals count only for a pattern that matches nothing listed. If "doc*"
            // matches a listed doc.en, a removed doc.de is not mentioned; without doc.en it makes
            // the pattern already removed instead of unmatched.
            if (!any && !selection.keep)
                for (const RemovedFeature& feature : removedEarlier)
                    if (!listedAt.contains(feature.id) && Matches(pattern, WideToNarrow(feature.id))) {
                        recordGone(feature);
                        any = true;
                    }
            if (!any) {
                choice.unmatched.push_back(Quoted(OneLine(std::string_view(pattern))));
                choice.notOffered.push_back(pattern);
            }
        }
    }
    if (!selection.keep) {
        choice.chosen.reserve(named.size());
        for (const std::size_t index : named)
            choice.chosen.push_back(listed[index]);
        return choice;
    }
    // Keeping inverts the choice: with A, B and C listed and B named, A and C are chosen, in list
    // order rather than the order named.
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!isNamed[i])
            choice.chosen.push_back(listed[i]);
    return choice;
}

std::vector<RemovedFeature> RemovedByEarlierRuns(const NarrowString& kitFolder)
{
    std::vector<RemovedFeature> removed;
    // An entry without a record is passed over, so ids that only it could have told of count as
    // unknown.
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
    // One name that is not offered refuses the whole selection, even when others matched, unless
    // skipUnknown is set.
    if (notOffered && !line.skipUnknown) {
        result.failure = report.Fail(kUnknownIds, UnknownMessage(choice));
        return result;
    }
    if (choice.chosen.empty()) {
        // With keep, alreadyRemoved is always empty, so the three reasons do not overlap.
        std::string why = line.keep ? "every installfeature that can be removed is kept"
                          : choice.alreadyRemoved.empty()
                              ? "this kit offers none of the installfeatures named"
                              : "an earlier run removed " + IdList(choice.alreadyRemoved) + " already";
        if (notOffered && !line.keep && !choice.alreadyRemoved.empty())
            why += ", and this kit offers none of the others";
        result.failure = report.Fail(kNothingToDo, "nothing to remove: " + why,
                                     {{"alreadyRemoved", AlreadyRemovedJson(choice.alreadyRemoved)}});
        return result;
    }
    if (notOffered)
        report.Note("Left out, not offered by this kit: " + Joined(choice.unknown) +
                    (choice.unknown.empty() || choice.unmatched.empty() ? "" : ", ") + Joined(choice.unmatched));
    if (!choice.alreadyRemoved.empty())
        report.Note("Left out, removed by an earlier run already: " + IdList(choice.alreadyRemoved));
    // The moves come last because the notes above still read these lists.
    result.skipped = std::move(choice.notOffered);
    result.features = std::move(choice.chosen);
    result.alreadyRemoved = std::move(choice.alreadyRemoved);
    return result;
}

} // namespace vorlane::cli
