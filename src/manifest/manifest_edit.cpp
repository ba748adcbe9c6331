#include "manifest/manifest_edit.h"

#include "manifest/install_feature_reader.h"
#include "manifest/manifest_texts.h"

#include <unordered_map>

namespace vorlane {

Status RemoveInstallFeatures(XmlDocument& doc, const std::vector<WideString>& ids)
{
    // How many elements each id still has to lose.
    std::unordered_map<std::u16string_view, std::size_t> wanted; // views of ids
    for (const WideString& id : ids)
        ++wanted[id];
    std::vector<xmlNode*> doomed;
    doomed.reserve(ids.size());
    if (!ids.empty()) {
        const std::optional<std::vector<xmlNode*>> nodes = SelectNodeList(doc, nullptr, WideString(kAllFeaturesQuery));
        for (xmlNode* node : nodes ? *nodes : std::vector<xmlNode*>{}) {
            if (doomed.size() == ids.size())
                break;
            const std::optional<WideString> id = ReadAttribute(node, u"id");
            const auto found = id ? wanted.find(*id) : wanted.end();
            if (found == wanted.end() || found->second == 0)
                continue;
            --found->second;
            doomed.push_back(node);
        }
    }
    // The first id, in the order given, whose elements ran out.
    for (const WideString& id : ids)
        if (wanted[id] != 0)
            return Status::Failure(std::string(kNoFeatureToRemove) + WideToNarrow(id) + std::string(kToRemove));
    for (xmlNode* node : doomed) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
    return Status::Ok();
}

} // namespace vorlane
