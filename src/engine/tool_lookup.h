#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane {

// The absolute path of an executable regular file for a tool as configured:
// a path is taken as it stands (made absolute); a bare name is looked up in
// the absolute entries of PATH only, never in the current directory. The
// failure, when there is no such file, tells where it was looked for.
Result<NarrowString> LocateTool(const NarrowString& tool);

// Where the archive tools were found at start-up.
struct ToolDiscovery {
    bool zipFound = false; // in the current directory
    bool unzipFound = false;
    bool zipOnPath = false; // else on PATH
    bool unzipOnPath = false;
    NarrowString zipTool; // how a run invokes it: the current directory's, else the bare name
    NarrowString unzipTool;
    std::string message; // the start-up warning; empty when both were found somewhere
};

// Looks for zip and unzip in currentDir (a separator is added when missing),
// then on PATH. The warning names only a tool found in neither place, and
// says where it was looked for.
ToolDiscovery DiscoverArchiveTools(const NarrowString& currentDir);

} // namespace vorlane
