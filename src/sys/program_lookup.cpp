/*
 * Splits the search path into absolute folders and returns the first match that is a regular
 * executable file; the list is built anew for each lookup, so a changed PATH takes effect at once.
 */
#include "sys/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vorlane {

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SearchPathFolders()
{
    std::string searchPath;
    if (const char* path = std::getenv("PATH")) {
        searchPath = path;
    } else {
        // The first confstr call returns the size needed including the closing zero, which the
        // later resize cuts off.
        searchPath.resize(::confstr(_CS_PATH, nullptr, 0));
        ::confstr(_CS_PATH, searchPath.data(), searchPath.size());
        searchPath.resize(std::strlen(searchPath.c_str()));
    }
    std::vector<std::string> folders;
    std::size_t start = 0;
    // For /bin:/usr/bin, end is 4 and then 13; start becomes 14, past the size, which ends the
    // loop.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        if (folder.back() != '/')
            folder += '/';
        folders.push_back(std::move(folder));
    }
    return folders;
}

std::optional<std::string> FindOnPath(const std::string& name)
{
    for (const std::string& folder : SearchPathFolders()) {
        if (IsExecutableFile(folder + name))
            return folder + name;
    }
    return std::nullopt;
}

} // namespace vorlane
