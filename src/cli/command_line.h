#pragma once

#include "trim/engine_kind.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::cli {

enum class Command { Help, List, Plan, Trim, Restore };

// What the user asked for, before any file is looked at.
struct CommandLine {
    Command command = Command::Help;
    std::string kit;              // the kit folder or any file in it
    std::vector<std::string> ids; // installfeature ids, as typed
    bool json = false;            // list, plan, restore
    bool yes = false;             // trim, restore: no confirmation question
    bool dryRun = false;          // restore: say what would happen, change nothing
    bool verbose = false;         // trace of the properties file on standard error
    EngineKind engine = kDefaultEngine; // trim: how the archive is rewritten
};

struct ParsedCommandLine {
    std::optional<CommandLine> line; // none when the arguments are unusable
    std::string error;               // why, for the user
};

// Parses the arguments after the program name. Options may come anywhere
// after the command; "--" ends them, so an id may begin with "-".
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace vorlane::cli
