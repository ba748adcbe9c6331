/*
 * Prepares path text for system calls by looking at the string alone, without touching the file
 * system.
 */
#include "sys/system_path.h"

namespace vorlane {

std::optional<std::string> ToSystemPath(const NarrowString& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

std::string WithoutTrailingSeparators(std::string path)
{
    // Stops at one character, so "//" becomes "/" and not an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace vorlane
