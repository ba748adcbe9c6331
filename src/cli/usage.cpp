/*
 * Builds the help text as one string, for the whole program or, given a command, for that command
 * alone. UsageText joins fixed passages with the synopses, summaries and options of the command
 * and option tables; OptionHelp lays out one option. Both put the table text through Wrapped,
 * which must be told how far the current line already reaches, so a changed prefix needs a changed
 * column number.
 */
#include "cli/usage.h"

#include "cli/options.h"

#include <algorithm>

namespace vorlane::cli {

namespace {

// A line may be exactly this long, which leaves the last column of an 80-column terminal free.
constexpr std::size_t kWidth = 79;

// text as lines of at most kWidth characters, each after indent blanks; the
// first goes on where the line that is being written stands (column).
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t column)
{
    std::string out;
    bool lineStart = true;
    while (!text.empty()) {
        // For the last word find gives npos, which min turns into the rest of the text; the second
        // min keeps remove_prefix from running past the end.
        const std::size_t blank = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(std::min(blank + 1, text.size()));
        // The 1 is the blank before the word: from column 70 a word of 8 characters ends at 79 and
        // stays, one of 9 moves down. The first word of a line skips this test, so a word wider
        // than the line runs over the edge instead of leaving an empty line above it.
        if (!lineStart && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    return out + '\n';
}

// "  --engine direct|tools" and its help below or beside it.
std::string OptionHelp(const OptionEntry& option, bool named)
{
    std::string head = "  ";
    if (option.shortName != '\0')
        head += std::string("-") + option.shortName + ", ";
    head += "--" + std::string(option.name);
    if (!option.value.empty())
        head += " " + std::string(option.value);
    std::string help(option.help);
    // The list of takers is left out for common options, and on the page of a single command,
    // where it would tell nothing new.
    if (named && !option.common) {
        std::string takers;
        for (const CommandEntry& command : AllCommands())
            if (TakesOption(command, option.name))
                takers += (takers.empty() ? "" : ", ") + std::string(command.name);
        help = takers + ": " + help;
    }
    constexpr std::size_t kHelpColumn = 16;
    // A head of 14 characters still has its help beside it, after two blanks; from 15 on the help
    // starts on the next line, as for "  --engine direct|tools" with 23. Past this test the
    // subtraction below cannot go under zero.
    if (head.size() + 2 > kHelpColumn)
        return head + '\n' + std::string(kHelpColumn, ' ') + Wrapped(help, kHelpColumn, kHelpColumn);
    return head + std::string(kHelpColumn - head.size(), ' ') + Wrapped(help, kHelpColumn, kHelpColumn);
}

// Printed as it stands, without Wrapped: whoever edits it must break the lines by hand to stay
// within kWidth.
constexpr std::string_view kExitStatus = R"(Exit status, the same for every command:
  0    success
  1    the operation failed and the kit was put back as it was, or nothing
       was changed (a confirmation declined, an archive that cannot be
       read, the kit folder, its lock or its listing failing with the
       system's reason, a result that cannot be written); diff: the two
       kits differ
  2    usage or bad input: arguments, a path that names nothing, a folder
       that is not a kit, a manifest that cannot be read, ids that are not
       offered, a selection file that names no id, a restore the backups do
       not allow, an --output folder that is there and not empty; nothing
       was changed
  3    the kit is busy (another run works on it) or changed since it was
       read; nothing was changed: try again
  4    nothing to do: restore with no run to undo; plan or trim with
       nothing left to remove (every id named was removed by an earlier
       run, --keep keeps them all, or --skip-unknown left out every one);
       clean with no backups or run records
  5    the kit was changed as asked, but the result could not be written
       to standard output
  6    the kit is not whole: a run failed and could not be undone, or one
       that died in the kit cannot be finished or undone; the message
       names what is left and the command that puts it right
  130  interrupted by SIGINT, 143 by SIGTERM (129 SIGHUP): the program ends
       by that signal, once the kit was put back (or the run completed); a
       signal ignored when the program started stays ignored
  141  a command that changes nothing (list, plan, check): the reader of
       standard output went away (| head);
       the program ends quietly, by SIGPIPE; trim and restore go on to
       their end and tell by 0, 1 or 5
)";

constexpr std::string_view kCommon = R"(Options may come before, between or after the operands; short options bundle
(-qy); a value comes as --engine=tools or --engine tools; -- ends the
options. Results go to standard output; progress, questions and messages to
standard error. Every error begins with "vorlane-cli: ".

KIT is the kit folder, or any file in it (such as KIT/updateSite.zip). The
folder must hold updateSite.zip and deploy/install.xml. ID is an
installfeature id exactly as "list" shows it.
)";

} // namespace

std::string UsageText(const CommandEntry* command)
{
    std::string text;
    if (command != nullptr) {
        // 7 is the length of "Usage: "; later lines of a long synopsis are indented by 8. Wrapped
        // ends its text with a line break, so the one added here makes an empty line.
        text += "Usage: " + Wrapped("vorlane-cli " + std::string(command->synopsis), 8, 7) + "\n";
        text += Wrapped(command->summary, 0, 0) + "\n" + std::string(kCommon) + "\nOptions:\n";
        for (const OptionEntry& option : AllOptions())
            if (TakesOption(*command, option.name))
                text += OptionHelp(option, false);
        return text + "\n" + std::string(kExitStatus);
    }
    text += "Usage:\n";
    for (const CommandEntry& entry : AllCommands())
        text += "  " + Wrapped("vorlane-cli " + std::string(entry.synopsis), 8, 2);
    text += "  vorlane-cli help [COMMAND], vorlane-cli COMMAND --help\n  vorlane-cli --version\n\n";
    text += std::string(kCommon) + "\nCommands:\n";
    // Summaries start at column 10: "restore" has 7 characters, so 2 + 7 + 1 blank gives 10. A
    // name of 8 or more gets a single blank and pushes its summary right, to 3 plus its length,
    // which max passes on so that the first line still wraps correctly.
    for (const CommandEntry& entry : AllCommands())
        text += "  " + std::string(entry.name) + std::string(entry.name.size() < 8 ? 8 - entry.name.size() : 1, ' ') +
                Wrapped(entry.summary, 10, std::max<std::size_t>(10, 3 + entry.name.size()));
    text += "\nOptions:\n";
    for (const OptionEntry& option : AllOptions())
        text += OptionHelp(option, true);
    text += "\nzip and unzip (the tools engine) are taken from PATH only, never from the\ncurrent directory.\n\n";
    return text + std::string(kExitStatus);
}

} // namespace vorlane::cli
