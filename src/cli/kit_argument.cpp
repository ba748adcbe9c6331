/*
 * Checks whether the path given as KIT exists and words the message for one that does not.
 */
#include "cli/kit_argument.h"

#include "sys/file_ops.h"

namespace vorlane::cli {

Result<bool> KitArgumentExists(const NarrowString& argument) { return LookedUp(argument); }

std::string MissingKitMessage(const NarrowString& argument)
{
    return "no such file or folder: " + argument + " (give the kit folder, or any file in it)";
}

} // namespace vorlane::cli
