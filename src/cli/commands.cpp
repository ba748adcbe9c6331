/*
 * Holds the table that defines the program's commands and answers questions about it. Parsing
 * finds a command here by its name, asks for each given option whether that command accepts it,
 * and can later run the command through the function in its entry. The table is constant and lives
 * as long as the program, so the spans and pointers handed out stay valid and nobody has to free
 * them.
 */
#include "cli/commands.h"

#include "cli/check_command.h"
#include "cli/clean_command.h"
#include "cli/diff_command.h"
#include "cli/list_command.h"
#include "cli/options.h"
#include "cli/plan_command.h"
#include "cli/restore_command.h"
#include "cli/trim_command.h"

#include <algorithm>

namespace vorlane::cli {

namespace {

// The third field must spell each option as its OptionEntry does, without dashes and with one
// blank between names. A name that does not match makes the parser refuse that option for the
// command. Common options need no mention: TakesOption accepts them for every entry, which is why
// "list" has an empty field although its synopsis shows --json.
constexpr CommandEntry kCommands[] = {
    {"list", Operands::Kit, "", RunListCommand, "list KIT [--json]",
     "Show the optional installfeatures that can be removed: display name, uncompressed size and id, one a "
     "line, in id order."},
    {"plan", Operands::KitAndIds, "ids-from match keep skip-unknown", RunPlanCommand,
     "plan KIT [ID...] [--ids-from FILE] [--match GLOB] [--keep] [--skip-unknown] [--json]",
     "Dry run, changes nothing: the installfeatures to remove, the deletion prefixes in the order they are "
     "found, every archive entry the trim would delete and their total uncompressed size."},
    {"trim", Operands::KitAndIds, "ids-from match keep skip-unknown output yes dry-run engine no-verify progress",
     RunTrimCommand,
     "trim KIT [ID...] [--ids-from FILE] [--match GLOB] [--keep] [--skip-unknown] [--output DIR] [--yes] "
     "[--dry-run] [--json] [--engine direct|tools] [--no-verify] [--progress=json]",
     "Remove the installfeatures from updateSite.zip and deploy/install.xml. The previous archive is kept as "
     "\"Copy of updateSite.zip\" and the previous manifest as \"deploy/Copy of install.xml\". With --output "
     "the trimmed kit goes into the new folder DIR instead, without backups, and KIT is left as it is. Asks "
     "for confirmation on a terminal. A kit that another run is working on, or that changed after it was "
     "read, is refused."},
    {"restore", Operands::Kit, "yes dry-run", RunRestoreCommand, "restore KIT [--yes] [--dry-run] [--json]",
     "Undo the most recent trim: its archive and manifest backups become updateSite.zip and "
     "deploy/install.xml again, and the files it left are deleted. Run again, it undoes the trim before, "
     "down to the original kit. Refused, changing nothing, when the backups are not the two that trim kept "
     "or the kit was changed since. Asks for confirmation on a terminal."},
    {"check", Operands::Kit, "", RunCheckCommand, "check KIT [--json]",
     "Changes nothing: reads the manifest and checks every archive entry (its records, and its data against "
     "its CRC-32 and sizes), that every requirement of every installfeature still has files in the archive, "
     "and that restore would take the most recent run record, and lists the backups, the run records and "
     "what an interrupted run left. Entries whose data this build cannot read (Deflate64, encrypted) are "
     "listed as not verified. Exit status 0 without findings, 1 with the findings listed."},
    {"clean", Operands::Kit, "yes dry-run", RunCleanCommand, "clean KIT [--yes] [--dry-run] [--json]",
     "Remove the backups and run records that earlier trims left in the kit, so it can ship; says what was "
     "removed and how many bytes that freed. No earlier trim can be restored afterwards. Asks for "
     "confirmation on a terminal. Exit status 4 when there is nothing to clean."},
    {"diff", Operands::TwoKits, "ids-from match", RunDiffCommand,
     "diff OLD NEW [--ids-from FILE] [--match GLOB] [--json]",
     "Changes nothing: the installfeatures that NEW offers and OLD does not (added), that OLD offers and NEW "
     "does not (dropped), and those whose name (renamed) or size (resized) changed. With a selection "
     "(--ids-from, --match), also its ids and patterns that NEW does not offer and the new installfeatures "
     "it names. Exit status 0 when the kits offer the same, 1 when they differ."},
};

} // namespace

std::span<const CommandEntry> AllCommands() { return kCommands; }

// Compares the whole name with regard to case, so neither "tri" nor "Trim" finds "trim". Null when
// there is no such command; the caller must test for it.
const CommandEntry* CommandNamed(std::string_view name)
{
    const auto found =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandEntry& c) { return c.name == name; });
    return found == std::end(kCommands) ? nullptr : &*found;
}

// Looks among the common options first, then goes through the command's own list word by word. For
// "yes dry-run" and the name "dry-run", the first word ends at 3 and does not match, 4 characters
// are dropped, and the remaining "dry-run" matches.
bool TakesOption(const CommandEntry& command, std::string_view longName)
{
    for (const OptionEntry& option : AllOptions())
        if (option.name == longName && option.common)
            return true;
    std::string_view rest = command.options;
    while (!rest.empty()) {
        // The last word has no blank after it, so find gives npos; the limit turns that into the
        // length of what is left.
        const std::size_t blank = std::min(rest.find(' '), rest.size());
        // Whole words are compared: "verify" is not found in a list that holds "no-verify", as a
        // plain search in the text would have it.
        if (rest.substr(0, blank) == longName)
            return true;
        // After the last word, blank + 1 is one more than what is left, and removing more than the
        // view holds is undefined. The limit leaves an empty view, which ends the loop.
        rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
    return false;
}

} // namespace vorlane::cli
