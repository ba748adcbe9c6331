/*
 * Turns the program's arguments into a checked CommandLine in two passes. The first runs
 * getopt_long over the options of all commands and collects operands, options and the first error;
 * the second finds the command and then applies only the options that command takes. The split
 * lets --help, --version and --json be seen even when other arguments are wrong. getopt_long keeps
 * its position in global variables, so two parses must not run at the same time.
 */
#include "cli/command_line.h"

#include "cli/commands.h"
#include "cli/options.h"

#include <getopt.h>

#include <string_view>

namespace vorlane::cli {

namespace {

// getopt_long's code for an option without a short name.
constexpr int kLongOnlyBase = 256;

// One option as it was given.
struct GivenOption {
    // Points into the table behind AllOptions; the scan never stores a null here.
    const OptionEntry* entry;
    std::string spelling; // as typed, for messages: "--engine=tools", "-y"
    std::string value;
};

// What getopt_long found, before the command is known.
struct Scan {
    std::vector<std::string> operands;
    std::vector<GivenOption> options;
    std::string error; // the first one
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Gives each option one number that getopt_long can return: "y" is its character code 121, while
// an option without a short name at index 3 is 256 + 3 = 259. Starting at 256 keeps the two ranges
// apart.
int CodeOf(std::size_t index, const OptionEntry& entry)
{
    return entry.shortName != '\0' ? entry.shortName : kLongOnlyBase + static_cast<int>(index);
}

// The reverse of CodeOf. Null when no option has the code, as for an unknown letter.
const OptionEntry* OptionWithCode(int code)
{
    const std::span<const OptionEntry> options = AllOptions();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (CodeOf(i, options[i]) == code)
            return &options[i];
    return nullptr;
}

Scan ScanArguments(const std::vector<std::string>& args)
{
    // getopt_long takes writable C strings with the program's name first.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.emplace_back("vorlane-cli");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    // The pointers lead into the strings of storage, which must not grow or be changed from here
    // on.
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    // "-": operands come back in their place (code 1), so options may follow
    // them whatever POSIXLY_CORRECT says; ":": a missing value is told apart.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    const std::span<const OptionEntry> entries = AllOptions();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OptionEntry& entry = entries[i];
        // An option has a value exactly when its table entry names one; the short form below
        // follows the same rule with a colon after the letter.
        const int hasArg = entry.value.empty() ? no_argument : required_argument;
        // The names are literals, so their views end in a zero.
        longOptions.push_back({entry.name.data(), hasArg, nullptr, CodeOf(i, entry)});
        if (entry.shortName != '\0')
            shortOptions += std::string(1, entry.shortName) + (entry.value.empty() ? "" : ":");
    }
    // getopt_long finds the end of the long options by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    Scan scan;
    // Later errors are dropped, so the user reads about the leftmost problem.
    const auto fail = [&scan](std::string error) {
        if (scan.error.empty())
            scan.error = std::move(error);
    };
    optind = 0; // start afresh
    opterr = 0; // the messages are ours
    for (;;) {
        // The index of the argument about to be read. Before the first call optind is still 0,
        // though reading begins at 1, after the program's name. Within a bundle such as "-qy" it
        // stays on the same argument until the last letter is done.
        const int at = optind == 0 ? 1 : optind;
        // getopt_long sets this only for a long option, so -1 afterwards means a short one.
        int longIndex = -1;
        const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &longIndex);
        if (code == -1)
            break;
        if (code == 1) {
            scan.operands.emplace_back(optarg);
            continue;
        }
        // The "-" mode leaves argv in its order, so an index into argv also fits storage.
        const std::string element = at < argc ? storage[static_cast<std::size_t>(at)] : std::string();
        if (code == '?' || code == ':') {
            // optopt holds the code of the option at fault, or 0 when a long name was not
            // recognised; then entry is null and the whole argument is quoted. For a bad letter
            // only that letter is named, since the rest of its bundle may be right.
            const OptionEntry* entry = OptionWithCode(optopt);
            if (code == ':')
                fail(Quoted(element) + " needs a value (" + std::string(entry ? entry->value : "") + ")");
            else if (entry != nullptr && element.starts_with("--"))
                fail("the option " + Quoted(element.substr(0, element.find('='))) + " takes no value");
            else if (optopt != 0 && optopt < kLongOnlyBase)
                fail("unknown option " + Quoted(std::string("-") + static_cast<char>(optopt)));
            else
                fail("unknown option " + Quoted(element));
            // Scanning goes on after an error, so a --json or --help further along is still found.
            continue;
        }
        const OptionEntry* entry = OptionWithCode(code);
        if (entry == nullptr)
            continue;
        // Right for short options only; a long option's code may lie above the letters, and its
        // spelling is replaced below.
        std::string spelling = std::string("-") + static_cast<char>(code);
        if (longIndex >= 0) {
            // getopt_long takes any unambiguous start of a name; a script
            // must say what it means, and stay right when options are added.
            spelling = element;
            // "--eng=tools" is cut at the "=" to "--eng", which differs from "--engine", so it is
            // refused although getopt_long accepted it.
            if (element.substr(0, element.find('=')) != "--" + std::string(entry->name)) {
                fail("unknown option " + Quoted(element));
                continue;
            }
        }
        scan.options.push_back({entry, std::move(spelling), optarg != nullptr ? optarg : ""});
    }
    // The loop also ends at "--"; what follows it is taken as operands, even when it begins with
    // "-".
    for (int i = optind; i < argc; ++i)
        scan.operands.push_back(storage[static_cast<std::size_t>(i)]);
    return scan;
}

bool Given(const Scan& scan, std::string_view name)
{
    for (const GivenOption& option : scan.options)
        if (option.entry->name == name)
            return true;
    return false;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    Scan scan = ScanArguments(args);
    ParsedCommandLine parsed;
    // Set ahead of every check, so a failure below still carries the wish for JSON and the kit.
    parsed.json = Given(scan, "json");
    if (scan.operands.size() > 1)
        parsed.kit = scan.operands[1];
    // Moves parsed out, so a call must be followed by a return at once. The line stays unset,
    // which marks the arguments as unusable.
    const auto failure = [&parsed](std::string error) {
        parsed.error = std::move(error);
        return std::move(parsed);
    };

    CommandLine line;
    std::vector<std::string>& operands = scan.operands;
    // "help [COMMAND]" is --help in other words.
    if (!operands.empty() && operands.front() == "help") {
        line.help = true;
        operands.erase(operands.begin());
    }
    line.help = line.help || Given(scan, "help");
    line.version = Given(scan, "version");
    if (!operands.empty()) {
        // Looked up before the help is granted: an unknown command is refused even together with
        // --help.
        line.command = CommandNamed(operands.front());
        if (line.command == nullptr)
            return failure("unknown command " + Quoted(operands.front()));
    }
    // --help and --version answer whatever else is wrong.
    if (line.help || line.version) {
        parsed.line = line;
        return parsed;
    }
    // Held back until now so that a bad option cannot keep the help from being shown.
    if (!scan.error.empty())
        return failure(scan.error);
    if (line.command == nullptr)
        return failure("no command given");

    const CommandEntry& command = *line.command;
    const std::string name(command.name);
    // Options are applied in the order typed, each to the line the earlier ones have already
    // changed; the first one refused ends the parse.
    for (const GivenOption& option : scan.options) {
        if (!TakesOption(command, option.entry->name))
            return failure("unknown option " + Quoted(option.spelling) + " for " + name);
        if (std::optional<std::string> error = option.entry->apply(line, option.value))
            return failure(std::move(*error));
    }
    // Tested after the loop, so the order of the two does not matter.
    if (line.quiet && line.verbose)
        return failure("--quiet and --verbose exclude each other");

    // Operand 0 is the command and operand 1 the kit, hence at least two.
    if (operands.size() < 2)
        return failure(name + ": the kit folder (or a file in it) is missing");
    if (operands[1].empty())
        return failure(name + ": the kit path is empty");
    line.kit = operands[1];
    // "diff OLD NEW" makes exactly three operands. The return here skips the rules about ids, so a
    // selection stays optional and line.ids stays empty.
    if (command.operands == Operands::TwoKits) {
        if (operands.size() != 3 || operands[2].empty())
            return failure(name + " takes two kits, the old and the new one");
        line.otherKit = operands[2];
        parsed.line = line;
        return parsed;
    }
    // For "trim KIT a b" these are "a" and "b". The size check above guarantees that begin() + 2
    // is in range.
    line.ids.assign(operands.begin() + 2, operands.end());
    if (command.operands == Operands::Kit && !line.ids.empty())
        return failure(name + " takes only the kit, not " + Quoted(line.ids.front()));
    // Only asks whether a choice was given; selection files are not opened here, so one without
    // ids passes this point.
    if (command.operands == Operands::KitAndIds && !line.ChoosesFeatures())
        return failure(name + ": name at least one installfeature id, or --ids-from or --match (see \"vorlane-cli "
                              "list KIT\")");
    parsed.line = line;
    return parsed;
}

} // namespace vorlane::cli
