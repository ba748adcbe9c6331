#include "operation/feature_choice.h"

#include "engine/engine_texts.h"
#include "operation/operation_texts.h"

#include <unordered_map>
#include <unordered_set>

namespace vorlane {

FeatureChoice ChooseFeatures(const std::vector<ListedFeature>& listed, const std::vector<WideString>& ids)
{
    // Views of the ids in listed and ids, which outlive the indexes: no id is copied.
    std::unordered_map<std::u16string_view, const ListedFeature*> byId;
    byId.reserve(listed.size());
    for (const ListedFeature& feature : listed)
        byId.emplace(feature.id, &feature);

    FeatureChoice choice;
    // Naming an installfeature twice removes it once, as one list row would.
    std::unordered_set<std::u16string_view> seen;
    for (const WideString& id : ids) {
        if (!seen.insert(id).second)
            continue;
        const auto found = byId.find(id);
        if (found == byId.end())
            choice.unknown.push_back(id);
        else
            choice.chosen.push_back(*found->second);
    }
    return choice;
}

std::string UnknownIdsMessage(const std::vector<WideString>& unknown)
{
    // An empty list would take the plural wording and name no id.
    std::string message(unknown.size() == 1 ? kNotRemovableOne : kNotRemovableMany);
    for (const WideString& id : unknown)
        message += " \"" + WideToNarrow(id) + "\"";
    return message + "\n" + std::string(kNothingChanged);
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
    // Order and duplicates are kept, so names[i] and the i-th result of IdsOf describe the same
    // row.
    std::vector<WideString> names;
    names.reserve(features.size());
    for (const ListedFeature& feature : features)
        names.push_back(feature.displayName);
    return names;
}

} // namespace vorlane
