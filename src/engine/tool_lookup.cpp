/*
 * Turns a configured tool name into a path that can be run, and reports which archive tools PATH
 * offers. LocateTool returns a path or a failure text; DiscoverArchiveTools returns flags and a
 * warning instead of failing. Both search through FindOnPath and keep no state between calls.
 */
#include "engine/tool_lookup.h"

#include "engine/engine_texts.h"
#include "sys/file_ops.h"
#include "sys/program_lookup.h"

#include <optional>
#include <utility>

namespace vorlane {

Result<NarrowString> LocateTool(const NarrowString& name)
{
    // A zero byte would end the name early in a system call, which could then reach another file.
    if (name.empty() || name.find('\0') != NarrowString::npos)
        return Status::Failure(std::string(kToolNameUnusableBefore) + name + std::string(kToolNameUnusableAfter));
    // One slash anywhere makes it a path, so "bin/zip" skips PATH.
    if (name.find('/') != NarrowString::npos) {
        NarrowString path = AbsolutePath(name);
        if (IsExecutableFile(path))
            return path;
        return Status::Failure(path + std::string(kNotExecutableFile));
    }
    if (std::optional<NarrowString> found = FindOnPath(name))
        return std::move(*found);
    return Status::Failure(std::string(kToolNotFoundBefore) + name + std::string(kToolNotFoundAfter));
}

ToolDiscovery DiscoverArchiveTools()
{
    ToolDiscovery found;
    found.zipOnPath = FindOnPath("zip").has_value();
    found.unzipOnPath = FindOnPath("unzip").has_value();
    if (found.zipOnPath && found.unzipOnPath)
        return found;

    if (!found.zipOnPath)
        found.message += std::string(kZipNotFound) + "\n";
    if (!found.unzipOnPath)
        found.message += std::string(kUnzipNotFound) + "\n";
    std::string folders;
    for (const std::string& folder : SearchPathFolders())
        folders += (folders.empty() ? "" : ":") + folder;
    found.message += std::string(kPathSearched) + (folders.empty() ? std::string(kNoPathFolders) : folders) + "\n";
    found.message += kToolsNeeded;
    return found;
}

} // namespace vorlane
