#include "manifest/install_feature.h"

#include "l10n/text_lookup.h"

#include <utility>

namespace vorlane {

RequiredFeature::RequiredFeature(WideString action_, WideString deferredEnable_, std::int64_t downloadSize_,
                                 WideString id_, WideString match_, WideString mergeaction_, std::int64_t size_,
                                 WideString url_, WideString version_)
    : action(std::move(action_))
    , deferredEnable(std::move(deferredEnable_))
    , downloadSize(downloadSize_)
    , id(std::move(id_))
    , match(std::move(match_))
    , size(size_)
    , url(std::move(url_))
    , version(std::move(version_))
    , mergeaction(std::move(mergeaction_))
{
}

InstallFeature::InstallFeature(WideString id_) : id(std::move(id_)) {}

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
