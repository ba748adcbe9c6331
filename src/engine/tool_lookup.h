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

// Where the archive tools were found at start-up: on PATH only. A program
// that happens to sit in the current folder (a downloaded kit's, say) is
// never run.
struct ToolDiscovery {
    bool zipOnPath = false;
    bool unzipOnPath = false;
    NarrowString zipTool = "zip"; // how a run invokes it: the bare name, looked up on PATH when the run starts
    NarrowString unzipTool = "unzip";
    std::string message; // the start-up warning; empty when both were found
};

// Looks for zip and unzip on PATH. The warning names only a tool that is not
// there, and says which folders were looked in.
ToolDiscovery DiscoverArchiveTools();

} // namespace vorlane
