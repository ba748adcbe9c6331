#include "cli/feature_choice.h"

#include <algorithm>
#include <map>

namespace vorlane::cli {

FeatureChoice ChooseFeatures(const std::vector<ListedFeature>& listed, const std::vector<std::string>& ids)
{
    std::map<WideString, const ListedFeature*> byId;
    for (const ListedFeature& feature : listed)
        byId.emplace(feature.id, &feature);

    FeatureChoice choice;
    for (const std::string& typed : ids) {
        const auto found = byId.find(NarrowToWide(typed));
        if (found == byId.end()) {
            if (std::find(choice.unknown.begin(), choice.unknown.end(), typed) == choice.unknown.end())
                choice.unknown.push_back(typed);
            continue;
        }
        // Naming an installfeature twice removes it once, as one list row would.
        const bool already = std::any_of(choice.chosen.begin(), choice.chosen.end(),
                                         [&](const ListedFeature& f) { return f.id == found->first; });
        if (!already)
            choice.chosen.push_back(*found->second);
    }
    return choice;
}

std::string UnknownIdsMessage(const std::vector<std::string>& unknown)
{
    std::string message = unknown.size() == 1 ? "Not an installfeature that can be removed from this kit:"
                                              : "Not installfeatures that can be removed from this kit:";
    for (const std::string& id : unknown)
        message += " \"" + id + "\"";
    message += "\nNothing was changed. \"vorlane-cli list KIT\" shows the ids that can be removed.";
    return message;
}

std::vector<WideString> IdsOf(const std::vector<ListedFeature>& features)
{
    std::vector<WideString> ids;
    ids.reserve(features.size());
    for (const ListedFeature& feature : features)
        ids.push_back(feature.id);
    return ids;
}

std::vector<WideString> NamesOf(const std::vector<ListedFeature>& features)
{
    std::vector<WideString> names;
    names.reserve(features.size());
    for (const ListedFeature& feature : features)
        names.push_back(feature.displayName);
    return names;
}

} // namespace vorlane::cli
