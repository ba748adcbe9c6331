#pragma once

#include "cli/command_line.h"
#include "cli/reporter.h"
#include "manifest/kit.h"
#include "operation/run_record.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::cli {

// What the ids and patterns of a command line name in a kit.
struct IdMatch {
    std::vector<ListedFeature> chosen;          // to remove, each once: in the order named (with keep, list order)
    std::vector<std::string> unknown;           // ids the list does not offer, quoted
    std::vector<std::string> unmatched;         // patterns that match no id, quoted
    std::vector<std::string> notOffered;        // both, as given: the ids first, then the patterns
    std::vector<RemovedFeature> alreadyRemoved; // named, but removed by an earlier run of the kit
};

// The ids and patterns that choose installfeatures; with keep, they name
// the ones to keep.
struct Selection {
    std::vector<WideString> ids; // typed and from selection files
    std::vector<std::string> patterns;
    bool keep = false;
};

// Matches the selection against the installfeatures that the list offers
// (ids exactly, patterns as globs with fnmatch). A hidden, required or fixed
// installfeature is not offered, so naming it counts as unknown, unless a
// recorded earlier run removed it: that one is already gone.
IdMatch MatchSelection(const std::vector<ListedFeature>& listed, const std::vector<RemovedFeature>& removedEarlier,
                       const Selection& selection);

// The ids of the --ids-from files ("-": standard input), in their order.
Result<std::vector<WideString>> IdsFromFiles(const std::vector<std::string>& files);

// The installfeatures that the recorded runs of a kit removed (the ones a
// restore has not put back).
std::vector<RemovedFeature> RemovedByEarlierRuns(const NarrowString& kitFolder);

// The installfeatures a command removes and what was named but is gone
// already; or, when the selection cannot be used or leaves nothing to
// remove, the exit status of that failure, which was told.
struct ChosenFeatures {
    std::vector<ListedFeature> features;
    std::vector<RemovedFeature> alreadyRemoved;
    std::vector<std::string> skipped; // with --skip-unknown: ids and patterns the kit does not offer
    int failure = kExitSuccess;
};

// The typed ids, those of the --ids-from files and the --match patterns,
// matched against the kit. What the kit does not offer is refused, or with
// --skip-unknown left out with a note.
ChosenFeatures ChooseOrExplain(const CommandLine& line, Kit& kit, const Reporter& report);

} // namespace vorlane::cli
