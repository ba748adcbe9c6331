#include "sys/system_path.h"

namespace vorlane {

std::optional<std::string> ToSystemPath(const WideString& path)
{
    std::string narrow = WideToNarrow(path);
    if (narrow.empty() || narrow.find('\0') != std::string::npos)
        return std::nullopt;
    return narrow;
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace vorlane
