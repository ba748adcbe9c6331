#include "engine/tool_lookup.h"

#include "engine/engine_texts.h"
#include "sys/file_ops.h"
#include "sys/program_lookup.h"

#include <optional>
#include <utility>

namespace vorlane {

Result<NarrowString> LocateTool(const NarrowString& name)
{
    if (name.empty() || name.find('\0') != NarrowString::npos)
        return Status::Failure("the tool name \"" + name + "\" is not usable");
    if (name.find('/') != NarrowString::npos) {
        NarrowString path = AbsolutePath(name);
        if (IsExecutableFile(path))
            return path;
        return Status::Failure(path + " is not an executable file");
    }
    if (std::optional<NarrowString> found = FindOnPath(name))
        return std::move(*found);
    return Status::Failure("\"" + name + "\" was found neither in the current directory nor on PATH");
}

ToolDiscovery DiscoverArchiveTools(const NarrowString& currentDir)
{
    NarrowString current = currentDir;
    AddTrailingSeparator(current);
    ToolDiscovery found;
    found.zipFound = FileExists(current + "zip");
    found.unzipFound = FileExists(current + "unzip");
    found.zipOnPath = !found.zipFound && FindOnPath("zip").has_value();
    found.unzipOnPath = !found.unzipFound && FindOnPath("unzip").has_value();
    found.zipTool = found.zipFound ? current + "zip" : NarrowString("zip");
    found.unzipTool = found.unzipFound ? current + "unzip" : NarrowString("unzip");

    const bool zipMissing = !found.zipFound && !found.zipOnPath;
    const bool unzipMissing = !found.unzipFound && !found.unzipOnPath;
    if (!zipMissing && !unzipMissing)
        return found;

    const NarrowString& shown = current;
    if (zipMissing)
        found.message += std::string(kZipNotFound) + shown + "\n";
    if (unzipMissing)
        found.message += std::string(kUnzipNotFound) + shown + "\n";
    std::string folders;
    for (const std::string& folder : SearchPathFolders())
        folders += (folders.empty() ? "" : ":") + folder;
    found.message += std::string(kNorOnPath) + (folders.empty() ? std::string(kNoPathFolders) : folders) + "\n";
    found.message += kToolsNeeded;
    return found;
}

} // namespace vorlane
