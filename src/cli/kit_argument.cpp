#include "cli/kit_argument.h"

#include "manifest/kit.h"

#include <filesystem>
#include <system_error>

namespace vorlane::cli {

std::optional<NarrowString> KitLocationOfArgument(const NarrowString& argument)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::absolute(argument, error).lexically_normal();
    if (error || !fs::exists(path, error))
        return std::nullopt;
    return KitLocationOf(path.string());
}

std::string MissingKitMessage(const NarrowString& argument)
{
    return "no such file or folder: " + argument + " (give the kit folder, or any file in it)";
}

} // namespace vorlane::cli
