#pragma once

#include "engine/engine_kind.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::cli {

enum class Command { Help, Version, List, Plan, Trim, Restore, Check };

// What the user asked for, before any file is looked at.
struct CommandLine {
    Command command = Command::Help;
    std::string kit;                    // the kit folder or any file in it
    std::vector<std::string> ids;       // installfeature ids, as typed
    bool json = false;                  // every command: the result as one JSON value
    bool yes = false;                   // trim, restore: no confirmation question
    bool dryRun = false;                // restore: say what would happen, change nothing
    bool verbose = false;               // trace of the properties file on standard error
    bool quiet = false;                 // nothing but errors
    EngineKind engine = kDefaultEngine; // trim: how the archive is rewritten
    bool verify = true;                 // trim: the direct engine checks every kept entry's data
};

struct ParsedCommandLine {
    std::optional<CommandLine> line; // none when the arguments are unusable
    std::string error;               // why, for the user
};

// Parses the arguments after the program name. Options may come before or
// after the command; one that takes a value takes it as "--opt=value" or as
// the next argument; "--" ends them, so a kit or an id may begin with "-".
// The error is one line that says what is wrong.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace vorlane::cli
