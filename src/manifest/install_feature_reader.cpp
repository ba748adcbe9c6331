#include "manifest/install_feature_reader.h"

#include <array>
#include <cwctype>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

namespace {

WideString OrUndefined(std::optional<WideString> value)
{
    return value ? std::move(*value) : WideString(UndefinedText);
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

std::int64_t SaturatingKilobytesToBytes(std::int64_t kilobytes)
{
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(kilobytes, std::int64_t{1024}, &bytes))
        return kilobytes > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return bytes;
}

// Whether an action counts as installing: anything but "uninstall" in any
// letter case, and no action at all.
bool IsInstallAction(const std::optional<WideString>& action)
{
    return !action || LowerCase(*action) != u"uninstall";
}

// Attributes of an installfeature element, in the order of the slots below.
enum FeatureSlot { kName, kId, kRequired, kVersion, kShow, kDefault, kDescription, kFeatureMergeaction, kFeatureSlots };
constexpr std::array<std::u16string_view, kFeatureSlots> kFeatureAttributes{
    u"name", u"id", u"required", u"version", u"show", u"default", u"description", u"mergeaction"};

// Attributes of a requirements/feature entry.
enum RequirementSlot {
    kAction, kDeferredEnable, kDownloadSize, kRequirementId, kMatch, kSize, kUrl, kRequirementVersion,
    kRequirementMergeaction, kRequirementSlots
};
constexpr std::array<std::u16string_view, kRequirementSlots> kRequirementAttributes{
    u"action", u"deferredEnable", u"download-size", u"id", u"match", u"size", u"url", u"version", u"mergeaction"};

template <std::size_t N>
using AttributeValues = std::array<std::optional<WideString>, N>;

std::int64_t IntegerOrZero(const std::optional<WideString>& text) { return text ? ParseIntegerText(*text) : 0; }

// Reads the requirement entries of one installfeature element into the record.
void ReadRequirements(const xmlNode* element, std::vector<const xmlNode*>& entries, InstallFeature& feature,
                      bool evaluateActions)
{
    FindRequirementEntries(element, entries);

    std::int64_t kilobytes = 0;
    bool installs = entries.empty() ? evaluateActions : false;
    AttributeValues<kRequirementSlots> values;
    for (const xmlNode* entry : entries) {
        ReadAttributes(entry, kRequirementAttributes, values);
        // The mark is only kept when actions are evaluated.
        if (evaluateActions && !installs && IsInstallAction(values[kAction]))
            installs = true;
        const std::int64_t size = IntegerOrZero(values[kSize]);
        // Every entry counts towards the size, also one that a same-id entry shadows.
        kilobytes = SaturatingAdd(kilobytes, size);
        feature.AddRequirement(RequiredFeature(
            OrUndefined(std::move(values[kAction])), OrUndefined(std::move(values[kDeferredEnable])),
            IntegerOrZero(values[kDownloadSize]), OrUndefined(std::move(values[kRequirementId])),
            OrUndefined(std::move(values[kMatch])), OrUndefined(std::move(values[kRequirementMergeaction])), size,
            OrUndefined(std::move(values[kUrl])), OrUndefined(std::move(values[kRequirementVersion]))));
    }
    feature.SetUncompressedSize(SaturatingKilobytesToBytes(kilobytes));
    feature.SetHasInstallAction(evaluateActions ? installs : false);
}

} // namespace

bool ReadInstallFeatures(const XmlDocument& document, InstallFeatureMap& target, std::u16string_view query,
                         bool evaluateActions)
{
    if (!document)
        return false;
    const XPathQuery featuresQuery(document, query);
    std::vector<xmlNode*> nodes;
    if (!featuresQuery.Select(nullptr, nodes))
        return false;

    std::vector<const xmlNode*> entries;
    AttributeValues<kFeatureSlots> values;
    for (xmlNode* node : nodes) {
        // An element without any attribute carries nothing to read.
        if (node->type != XML_ELEMENT_NODE || node->properties == nullptr)
            continue;
        ReadAttributes(node, kFeatureAttributes, values);
        WideString id = values[kId].value_or(WideString());
        WideString name = values[kName] && !values[kName]->empty() ? std::move(*values[kName]) : id;
        WideString description =
            values[kDescription] && !values[kDescription]->empty() ? std::move(*values[kDescription]) : name;

        InstallFeature feature(id);
        feature.SetName(std::move(name));
        feature.SetRequired(OrUndefined(std::move(values[kRequired])));
        feature.SetVersion(OrUndefined(std::move(values[kVersion])));
        feature.SetShow(OrUndefined(std::move(values[kShow])));
        feature.SetDefault(OrUndefined(std::move(values[kDefault])));
        feature.SetDescription(std::move(description));
        feature.SetMergeaction(OrUndefined(std::move(values[kFeatureMergeaction])));
        ReadRequirements(node, entries, feature, evaluateActions);

        target.try_emplace(std::move(id), std::move(feature));
    }
    return true;
}

void FindRequirementEntries(const xmlNode* installfeature, std::vector<const xmlNode*>& entries)
{
    // An unprefixed XPath name test matches an element of that name in no namespace.
    auto isElementNamed = [](const xmlNode* node, const char* name) {
        return node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
               xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
    };
    entries.clear();
    for (const xmlNode* group = installfeature->children; group != nullptr; group = group->next) {
        if (!isElementNamed(group, "requirements"))
            continue;
        for (const xmlNode* entry = group->children; entry != nullptr; entry = entry->next) {
            if (isElementNamed(entry, "feature") && entry->properties != nullptr)
                entries.push_back(entry);
        }
    }
}

bool ReadAllInstallFeatures(const XmlDocument& document, InstallFeatureMap& target, bool evaluateActions)
{
    return ReadInstallFeatures(document, target, AllFeaturesQuery, evaluateActions);
}

bool ReadShownInstallFeatures(const XmlDocument& document, InstallFeatureMap& target, bool evaluateActions)
{
    return ReadInstallFeatures(document, target, ShownFeaturesQuery, evaluateActions);
}

WideString LowerCase(std::u16string_view text)
{
    WideString lower(text);
    for (char16_t& unit : lower)
        unit = static_cast<char16_t>(std::towlower(static_cast<wint_t>(unit)));
    return lower;
}

std::int64_t ParseIntegerText(std::u16string_view text)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };

    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate towards the sign so that the most negative value fits.
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        if (negative) {
            if (value < (kMin + digit) / 10)
                return kMin;
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10)
                return kMax;
            value = value * 10 + digit;
        }
    }
    return value;
}

} // namespace vorlane
