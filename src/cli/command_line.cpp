#include "cli/command_line.h"

#include <string_view>

namespace vorlane::cli {

namespace {

std::optional<Command> CommandNamed(std::string_view name)
{
    if (name == "list")
        return Command::List;
    if (name == "plan")
        return Command::Plan;
    if (name == "trim")
        return Command::Trim;
    if (name == "restore")
        return Command::Restore;
    if (name == "check")
        return Command::Check;
    if (name == "help")
        return Command::Help;
    return std::nullopt;
}

ParsedCommandLine Failure(std::string error) { return ParsedCommandLine{std::nullopt, std::move(error)}; }

ParsedCommandLine UnknownOption(const std::string& option, const std::string& commandName)
{
    std::string error = "unknown option \"";
    error += option;
    error += "\" for ";
    error += commandName;
    return Failure(std::move(error));
}

ParsedCommandLine Only(Command command)
{
    CommandLine line;
    line.command = command;
    return ParsedCommandLine{line, {}};
}

// True for an option of this command that takes a value ("--engine tools"
// or "--engine=tools").
bool TakesValue(std::string_view option) { return option == "--engine"; }

bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

// Sets the flag that an option names for this command; false when the
// command takes no such option.
bool ApplyOption(CommandLine& line, std::string_view option)
{
    if (option == "--verbose" || option == "-v") {
        line.verbose = true;
        return true;
    }
    if (option == "--quiet" || option == "-q") {
        line.quiet = true;
        return true;
    }
    if (option == "--json") {
        line.json = true;
        return true;
    }
    if ((option == "--yes" || option == "-y") && (line.command == Command::Trim || line.command == Command::Restore)) {
        line.yes = true;
        return true;
    }
    if (option == "--no-verify" && line.command == Command::Trim) {
        line.verify = false;
        return true;
    }
    if (option == "--dry-run" && line.command == Command::Restore) {
        line.dryRun = true;
        return true;
    }
    return false;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    // The command is the first argument that is neither an option nor the
    // value of one; "--help" and "--version" stand for a command of their own.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return Only(Command::Help);
        if (arg == "--version")
            return Only(Command::Version);
    }
    std::optional<std::size_t> commandAt;
    for (std::size_t i = 0; i < args.size() && !commandAt && args[i] != "--"; ++i) {
        if (!IsOption(args[i]))
            commandAt = i;
        else if (TakesValue(args[i]))
            ++i;
    }
    if (!commandAt)
        return Failure("no command given");
    const std::string& commandName = args[*commandAt];
    const std::optional<Command> command = CommandNamed(commandName);
    if (!command)
        return Failure("unknown command \"" + commandName + "\"");

    CommandLine line;
    line.command = *command;
    if (line.command == Command::Help)
        return ParsedCommandLine{line, {}};

    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i == *commandAt)
            continue;
        const std::string& arg = args[i];
        if (optionsEnded || !IsOption(arg)) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (TakesValue(name)) {
            if (line.command != Command::Trim)
                return UnknownOption(arg, commandName);
            std::string value;
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return Failure(name + " needs a value (" + std::string(kEngineChoices) + ")");
            const std::optional<EngineKind> engine = ParseEngineKind(value);
            if (!engine)
                return Failure("unknown engine \"" + value + "\" (choose " + std::string(kEngineChoices) + ")");
            line.engine = *engine;
            continue;
        }
        if (equals != std::string::npos && name.starts_with("--") && ApplyOption(line, name))
            return Failure("the option \"" + name + "\" takes no value");
        if (!ApplyOption(line, arg))
            return UnknownOption(arg, commandName);
    }
    if (line.quiet && line.verbose)
        return Failure("--quiet and --verbose exclude each other");

    if (operands.empty())
        return Failure(commandName + ": the kit folder (or a file in it) is missing");
    if (operands.front().empty())
        return Failure(commandName + ": the kit path is empty");
    line.kit = operands.front();
    line.ids.assign(operands.begin() + 1, operands.end());

    const bool kitOnly =
        line.command == Command::List || line.command == Command::Restore || line.command == Command::Check;
    if (kitOnly && !line.ids.empty())
        return Failure(commandName + " takes only the kit, not \"" + line.ids.front() + "\"");
    if (!kitOnly && line.ids.empty())
        return Failure(commandName + ": name at least one installfeature id (see \"vorlane-cli list KIT\")");
    return ParsedCommandLine{line, {}};
}

} // namespace vorlane::cli
