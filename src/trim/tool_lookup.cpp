/*
 * Turns a configured tool name into a path that can be run: a name with a slash never reaches the
 * PATH search, and a miss leaves its reason in why.
 */
#include "trim/tool_lookup.h"

#include "sys/program_lookup.h"
#include "trim/kit_files.h"

namespace vorlane {

std::optional<NarrowString> LocateTool(const WideString& tool, std::string& why)
{
    const NarrowString name = WideToNarrow(tool);
    // An embedded NUL would cut the path short wherever it is passed on as a C string.
    if (name.empty() || name.find('\0') != NarrowString::npos) {
        why = "the tool name \"" + name + "\" is not usable";
        return std::nullopt;
    }
    if (name.find('/') != NarrowString::npos) {
        const NarrowString path = AbsolutePath(name);
        if (IsExecutableFile(path))
            return path;
        why = path + " is not an executable file";
        return std::nullopt;
    }
    if (std::optional<NarrowString> found = FindOnPath(name))
        return found;
    why = "\"" + name + "\" was found neither in the current directory nor on PATH";
    return std::nullopt;
}

} // namespace vorlane
