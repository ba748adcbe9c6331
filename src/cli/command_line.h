#pragma once

#include "engine/engine_kind.h"
#include "l10n/kit_languages.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::cli {

struct CommandEntry;

// What the user asked for, before any file is looked at.
struct CommandLine {
    const CommandEntry* command = nullptr; // none for --help and --version alone
    bool help = false;                     // the help text (of the command, when one is named)
    bool version = false;
    std::string kit;                    // the kit folder or any file in it (diff: the old kit)
    std::string otherKit;               // diff: the new kit
    std::vector<std::string> ids;       // installfeature ids, as typed
    std::vector<std::string> idsFrom;   // --ids-from: selection files, "-" for standard input
    std::vector<std::string> patterns;  // --match: globs over the ids
    bool keep = false;                  // the ids chosen are the ones to keep
    bool skipUnknown = false;           // plan, trim: leave out ids and patterns the kit does not offer
    bool json = false;                  // every command: the result as one JSON object
    std::string output;                 // trim: the new folder for the trimmed kit (empty: in place)
    bool yes = false;                   // trim, restore: no confirmation question
    bool dryRun = false;                // trim, restore: say what would happen, change nothing
    bool verbose = false;               // trace of the properties file on standard error
    bool quiet = false;                 // no progress, stage lines or notes
    EngineKind engine = kDefaultEngine; // trim: how the archive is rewritten
    bool verify = true;                 // trim: the direct engine checks every kept entry's data
    bool progressJson = false;          // trim: progress as JSON lines on standard error
    // The installfeatures' names from deploy/install_<language>.properties.
    std::string language{kDefaultLanguage};

    // True when installfeatures were chosen in any of the three ways.
    bool ChoosesFeatures() const { return !ids.empty() || !idsFrom.empty() || !patterns.empty(); }
};

struct ParsedCommandLine {
    std::optional<CommandLine> line; // none when the arguments are unusable
    std::string error;               // why, for the user, on one line
    bool json = false;               // --json was among them: the error is wanted as JSON too
    std::string kit;                 // the kit argument, as far as it could be told
};

// Parses the arguments after the program name with getopt_long: options
// may come before, between or after the operands; short options bundle
// ("-qy"); a value comes as "--opt=value" or as the next argument; "--"
// ends the options, so a kit or an id may begin with "-". Long options are
// spelt out in full. The command is the first operand; each command takes
// only its own options (CommandEntry).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace vorlane::cli
