#include "manifest/install_feature.h"

#include "l10n/text_lookup.h"

#include <utility>

namespace vorlane {

// NOLINTNEXTLINE(performance-unnecessary-value-param): taken by value to be moved into the map
void InstallFeature::AddRequirement(RequiredFeature requirement)
{
    // The node's key is copied from the id before the record is moved into it.
    // Entries often come in id order: the hint makes appending cheap.
    requirements.try_emplace(requirements.end(), requirement.id, std::move(requirement));
}

WideString InstallFeature::GetDisplayName(TextLookup& texts)
{
    if (!name.empty() && name.front() == u'%') {
        WideString text = texts.LookupText(name.substr(1));
        if (!text.empty())
            name = std::move(text);
    }
    return name;
}

} // namespace vorlane
