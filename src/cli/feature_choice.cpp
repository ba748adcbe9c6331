#include "cli/feature_choice.h"

#include "operation/feature_choice.h"

namespace vorlane::cli {

std::vector<WideString> TypedIds(const std::vector<std::string>& typed)
{
    std::vector<WideString> ids;
    ids.reserve(typed.size());
    for (const std::string& id : typed)
        ids.push_back(NarrowToWide(id));
    return ids;
}

std::string UnknownIdsMessage(const std::vector<WideString>& unknown)
{
    return vorlane::UnknownIdsMessage(unknown) + " \"vorlane-cli list KIT\" shows the ids that can be removed.";
}

} // namespace vorlane::cli
