#include "cli/kit_argument.h"

namespace vorlane::cli {

bool KitArgumentExists(const NarrowString& argument) { return FileExists(argument); }

std::string MissingKitMessage(const NarrowString& argument)
{
    return "No such file or folder: " + argument + "\nGive the kit folder, or any file in it.";
}

} // namespace vorlane::cli
