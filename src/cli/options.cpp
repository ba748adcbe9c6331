/*
 * Defines the options of the command line as one table, in which each entry joins an option's
 * names and help text to the function that applies it. Those functions share one signature: they
 * take the CommandLine and the option's value, and return nothing when the value was accepted or
 * the error text when it was not. A refused value leaves the CommandLine unchanged. The table is
 * reached through AllOptions.
 */
#include "cli/options.h"

namespace vorlane::cli {

namespace {

using Applied = std::optional<std::string>;

// The member to set is a template argument, so each flag gets a plain function of its own that
// fits the table without a capture. The value is ignored, since a flag takes none.
template <bool CommandLine::*Flag>
Applied SetFlag(CommandLine& line, const std::string&)
{
    line.*Flag = true;
    return std::nullopt;
}

// The counterpart for an option that switches something off: --no-verify sets verify to false.
template <bool CommandLine::*Flag>
Applied ClearFlag(CommandLine& line, const std::string&)
{
    line.*Flag = false;
    return std::nullopt;
}

// The engine is stored only once the name was recognised. When the option is given again, the
// later value replaces the earlier one.
Applied SetEngine(CommandLine& line, const std::string& value)
{
    const std::optional<EngineKind> engine = ParseEngineKind(value);
    if (!engine)
        return "unknown engine \"" + value + "\" (choose " + std::string(kEngineChoices) + ")";
    line.engine = *engine;
    return std::nullopt;
}

// Each use adds a file, and the order is kept because the ids are later read in it. The name is
// not opened here; only an empty one is refused, so a missing file shows up when the selection is
// read.
Applied AddSelectionFile(CommandLine& line, const std::string& value)
{
    if (value.empty())
        return std::string("--ids-from needs a file (\"-\" for standard input)");
    line.idsFrom.push_back(value);
    return std::nullopt;
}

// Patterns add up like selection files. An empty pattern is refused here, as it could match
// nothing but an empty id.
Applied AddPattern(CommandLine& line, const std::string& value)
{
    if (value.empty())
        return std::string("--match needs a pattern");
    line.patterns.push_back(value);
    return std::nullopt;
}

// Only an empty name is refused here; whether the folder exists or is empty is not looked at. A
// second --output replaces the first.
Applied SetOutput(CommandLine& line, const std::string& value)
{
    if (value.empty())
        return std::string("--output needs a folder");
    line.output = value;
    return std::nullopt;
}

// The code becomes part of a file name, install_CODE.properties, so its characters are checked
// before it is stored. Whether the kit has a file for that language is not decided here.
Applied SetLanguage(CommandLine& line, const std::string& value)
{
    if (!IsLanguageCode(value))
        return "--language takes a code of letters, digits, \"_\" and \"-\" (such as de or pt_BR), not \"" + value +
               "\"";
    line.language = value;
    return std::nullopt;
}

// json is the one format there is, so a flag is stored and not the value. Any other word is
// refused, the empty one included.
Applied SetProgress(CommandLine& line, const std::string& value)
{
    if (value != "json")
        return "--progress takes json, not \"" + value + "\"";
    line.progressJson = true;
    return std::nullopt;
}

// The options in the order the help shows them.
constexpr OptionEntry kOptions[] = {
    {"json", '\0', "", true,
     "Print the result as one JSON object on standard output (docs/json.md); a failure prints "
     "{\"error\": {...}} there too.",
     SetFlag<&CommandLine::json>},
    {"ids-from", '\0', "FILE", false,
     "Take installfeature ids from FILE, one a line; a \"#\" at the start of a line or after a blank starts "
     "a comment, blank lines are ignored. \"-\" reads standard input. A FILE that names no id is refused. "
     "Repeatable.",
     AddSelectionFile},
    {"match", '\0', "GLOB", false,
     "Choose every installfeature whose id matches GLOB (*, ?, [...]; quote it for the shell). Repeatable.",
     AddPattern},
    {"keep", '\0', "", false,
     "The chosen ids are the ones to keep: remove every other installfeature that list offers.",
     SetFlag<&CommandLine::keep>},
    {"skip-unknown", '\0', "", false,
     "Leave out the ids and patterns that the kit does not offer, naming them in one note, instead of "
     "refusing the whole selection (for a selection saved from an earlier release).",
     SetFlag<&CommandLine::skipUnknown>},
    {"output", '\0', "DIR", false,
     "Write the trimmed kit into the new folder DIR (it must not exist, or be empty): every file of KIT as "
     "it is but the new archive and manifest, without backups or run records. KIT is not changed.",
     SetOutput},
    {"yes", 'y', "", false, "Do not ask; required when standard input is not a terminal.", SetFlag<&CommandLine::yes>},
    {"dry-run", '\0', "", false, "Change nothing: trim prints what plan prints, restore which file would go where.",
     SetFlag<&CommandLine::dryRun>},
    {"engine", '\0', "direct|tools", false,
     "How updateSite.zip is rewritten. direct (the default) copies the kept entries into a new archive "
     "without expanding it, each checked against its CRC-32; tools expands it with unzip and packs it again "
     "with zip, for archives direct refuses.",
     SetEngine},
    {"no-verify", '\0', "", false,
     "With the direct engine, do not check the kept entries' data against their CRC-32 before the new "
     "archive takes the name (faster; the records are still checked).",
     ClearFlag<&CommandLine::verify>},
    {"language", '\0', "CODE", true,
     "Show the installfeatures' names in this language: from deploy/install_CODE.properties, else the file "
     "of its first two letters (pt for pt_BR), else install_en.properties. The default is en.",
     SetLanguage},
    {"progress", '\0', "json", false,
     "Show the progress as one JSON object a line on standard error, {\"stage\", \"done\", \"total\"}: as "
     "each stage begins, and every 1 % of the new archive's bytes (docs/json.md). Not silenced by --quiet.",
     SetProgress},
    {"quiet", 'q', "", true,
     "No progress, stage lines or notes; the result asked for (text or JSON) and errors still appear.",
     SetFlag<&CommandLine::quiet>},
    {"verbose", 'v', "", true,
     "Echo each line of the kit's properties file on standard error, and say where zip and unzip were "
     "not found.",
     SetFlag<&CommandLine::verbose>},
    {"help", 'h', "", true, "Show this help (of the command, when one is named) and exit.",
     SetFlag<&CommandLine::help>},
    {"version", '\0', "", true, "Show the program's name and version and exit.", SetFlag<&CommandLine::version>},
};

} // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it
// and the entries' addresses.
std::span<const OptionEntry> AllOptions() { return kOptions; }

} // namespace vorlane::cli
