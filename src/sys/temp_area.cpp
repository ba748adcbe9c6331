#include "sys/temp_area.h"

#include "sys/system_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vorlane {
namespace {

bool IsUsableFolder(const char* path)
{
    struct stat info {};
    return path != nullptr && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path, W_OK | X_OK) == 0;
}

} // namespace

WideString TempRoot()
{
    const char* chosen = std::getenv("TMPDIR");
    if (!IsUsableFolder(chosen))
        chosen = IsUsableFolder("/tmp") ? "/tmp" : nullptr;
    if (chosen == nullptr)
        return {};
    WideString root = NarrowToWide(chosen);
    AddTrailingSeparator(root);
    return root;
}

Status MakePrivateDirectory(const WideString& parent, std::string_view namePrefix, WideString& made)
{
    const std::optional<std::string> folder = ToSystemPath(parent);
    if (!folder || namePrefix.find('/') != std::string_view::npos || namePrefix.find('\0') != std::string_view::npos)
        return Status::Failure("Cannot make a private folder in \"" + WideToNarrow(parent) + "\": invalid name");
    std::string pattern = *folder;
    if (pattern.back() != '/')
        pattern += '/';
    pattern.append(namePrefix);
    pattern += "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return Status::Failure("Cannot make a private folder in \"" + *folder + "\": " + std::strerror(errno));
    }
    made = NarrowToWide(pattern);
    AddTrailingSeparator(made);
    return Status::Ok();
}

} // namespace vorlane
