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
    if (name == "help" || name == "--help" || name == "-h")
        return Command::Help;
    return std::nullopt;
}

ParsedCommandLine Failure(std::string error) { return ParsedCommandLine{std::nullopt, std::move(error)}; }

// True for an option of this command that takes a value ("--engine tools"
// or "--engine=tools").
bool TakesValue(const CommandLine& line, std::string_view option)
{
    return option == "--engine" && line.command == Command::Trim;
}

// Sets the flag that an option names for this command; false when the
// command takes no such option.
bool ApplyOption(CommandLine& line, std::string_view option)
{
    if (option == "--verbose" || option == "-v") {
        line.verbose = true;
        return true;
    }
    if (option == "--json" && line.command != Command::Trim) {
        line.json = true;
        return true;
    }
    if ((option == "--yes" || option == "-y") && (line.command == Command::Trim || line.command == Command::Restore)) {
        line.yes = true;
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
    if (args.empty())
        return Failure("no command given");

    const std::optional<Command> command = CommandNamed(args.front());
    if (!command)
        return Failure("unknown command \"" + args.front() + "\"");

    CommandLine line;
    line.command = *command;
    if (line.command == Command::Help)
        return ParsedCommandLine{line, {}};

    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            line.command = Command::Help;
            return ParsedCommandLine{line, {}};
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (TakesValue(line, name)) {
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
        if (!ApplyOption(line, arg))
            return Failure("unknown option \"" + arg + "\" for " + args.front());
    }

    if (operands.empty())
        return Failure(args.front() + ": the kit folder (or a file in it) is missing");
    if (operands.front().empty())
        return Failure(args.front() + ": the kit path is empty");
    line.kit = operands.front();
    line.ids.assign(operands.begin() + 1, operands.end());

    const bool kitOnly = line.command == Command::List || line.command == Command::Restore;
    if (kitOnly && !line.ids.empty())
        return Failure(args.front() + " takes only the kit, not \"" + line.ids.front() + "\"");
    if (!kitOnly && line.ids.empty())
        return Failure(args.front() + ": name at least one installfeature id (see \"vorlane-cli list KIT\")");
    return ParsedCommandLine{line, {}};
}

} // namespace vorlane::cli
