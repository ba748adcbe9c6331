#include "trim/tool_lookup.h"

#include "trim/kit_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vorlane {
namespace {

bool IsExecutableFile(const NarrowString& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string SearchPath()
{
    if (const char* path = std::getenv("PATH"))
        return path;
    std::string fallback(::confstr(_CS_PATH, nullptr, 0), '\0');
    ::confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.resize(std::strlen(fallback.c_str()));
    return fallback;
}

} // namespace

std::optional<NarrowString> LocateTool(const WideString& tool, std::string& why)
{
    const NarrowString name = WideToNarrow(tool);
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
    const std::string searchPath = SearchPath();
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        NarrowString folder = searchPath.substr(start, end - start);
        start = end + 1;
        // An empty or relative entry would mean the current directory.
        if (folder.empty() || folder.front() != '/')
            continue;
        if (folder.back() != '/')
            folder += '/';
        if (IsExecutableFile(folder + name))
            return folder + name;
    }
    why = "\"" + name + "\" was found neither in the current directory nor on PATH";
    return std::nullopt;
}

} // namespace vorlane
