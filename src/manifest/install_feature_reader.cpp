#include "manifest/install_feature_reader.h"

#include "manifest/manifest_texts.h"

#include <array>
#include <cstring>
#include <cwctype>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

namespace {

WideString OrUndefined(std::optional<WideString> value)
{
    return value ? std::move(*value) : WideString(kUndefinedText);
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
bool IsInstallAction(const std::optional<WideString>& action) { return !action || LowerCase(*action) != u"uninstall"; }

// Attributes of an installfeature element, in the order of the slots below.
enum FeatureSlot { kName, kId, kRequired, kVersion, kShow, kDefault, kDescription, kFeatureMergeaction, kFeatureSlots };
constexpr std::array<std::u16string_view, kFeatureSlots> kFeatureAttributes{
    u"name", u"id", u"required", u"version", u"show", u"default", u"description", u"mergeaction"};

// Attributes of a requirements/feature entry.
enum RequirementSlot {
    kAction,
    kDeferredEnable,
    kDownloadSize,
    kRequirementId,
    kMatch,
    kSize,
    kUrl,
    kRequirementVersion,
    kRequirementMergeaction,
    kRequirementSlots
};

// The slot that an attribute of a requirement entry fills, by its name as
// written (with case); kRequirementSlots for any other name. Entries are many,
// so this looks at the first letter before it compares names.
RequirementSlot RequirementSlotOf(const xmlAttr* attribute)
{
    // No slot name has a prefix.
    if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
        return kRequirementSlots;
    const char* name = reinterpret_cast<const char*>(attribute->name);
    auto is = [name](const char* slotName) { return std::strcmp(name, slotName) == 0; };
    switch (name[0]) {
    case 'a':
        return is("action") ? kAction : kRequirementSlots;
    case 'd':
        return is("download-size") ? kDownloadSize : is("deferredEnable") ? kDeferredEnable : kRequirementSlots;
    case 'i':
        return is("id") ? kRequirementId : kRequirementSlots;
    case 'm':
        return is("match") ? kMatch : is("mergeaction") ? kRequirementMergeaction : kRequirementSlots;
    case 's':
        return is("size") ? kSize : kRequirementSlots;
    case 'u':
        return is("url") ? kUrl : kRequirementSlots;
    case 'v':
        return is("version") ? kRequirementVersion : kRequirementSlots;
    default:
        return kRequirementSlots;
    }
}

// An attribute's text. The usual value, a single text of plain ASCII, is
// copied straight into the string; anything else goes the general way.
WideString TextOf(const xmlAttr* attribute)
{
    const xmlNode* value = attribute->children;
    if (value != nullptr && value->next == nullptr && value->type == XML_TEXT_NODE && value->content != nullptr) {
        const xmlChar* text = value->content;
        std::size_t length = 0;
        unsigned highBits = 0;
        for (; text[length] != 0; ++length)
            highBits |= text[length];
        if (highBits < 0x80)
            return WideString(text, text + length);
    }
    return AttributeText(attribute);
}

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
        for (std::optional<WideString>& value : values)
            value.reset();
        for (const xmlAttr* attribute = entry->properties; attribute != nullptr; attribute = attribute->next) {
            // The first attribute of a name fills its slot.
            const RequirementSlot slot = RequirementSlotOf(attribute);
            if (slot != kRequirementSlots && !values[slot])
                values[slot] = TextOf(attribute);
        }
        // The mark is only kept when actions are evaluated.
        if (evaluateActions && !installs && IsInstallAction(values[kAction]))
            installs = true;
        const std::int64_t size = IntegerOrZero(values[kSize]);
        // Every entry counts towards the size, also one that a same-id entry shadows.
        kilobytes = SaturatingAdd(kilobytes, size);
        feature.AddRequirement(RequiredFeature{
            .id = OrUndefined(std::move(values[kRequirementId])),
            .size = size,
            .action = OrUndefined(std::move(values[kAction])),
            .deferredEnable = OrUndefined(std::move(values[kDeferredEnable])),
            .downloadSize = IntegerOrZero(values[kDownloadSize]),
            .match = OrUndefined(std::move(values[kMatch])),
            .mergeaction = OrUndefined(std::move(values[kRequirementMergeaction])),
            .url = OrUndefined(std::move(values[kUrl])),
            .version = OrUndefined(std::move(values[kRequirementVersion])),
        });
    }
    feature.uncompressedSize = SaturatingKilobytesToBytes(kilobytes);
    feature.hasInstallAction = evaluateActions && installs;
}

// The id attribute's text; empty when the attribute is absent.
const WideString& IdOf(const AttributeValues<kFeatureSlots>& values)
{
    static const WideString kNoId;
    return values[kId] ? *values[kId] : kNoId;
}

// Where a record for id goes in the map, or none when the map has one already.
std::optional<InstallFeatureMap::iterator> FreePlace(InstallFeatureMap& map, const WideString& id)
{
    const auto place = map.lower_bound(id);
    if (place != map.end() && place->first == id)
        return std::nullopt;
    return place;
}

// The condition of kShownFeaturesQuery, for one element that kAllFeaturesQuery selected.
constexpr std::u16string_view kShownCondition = u"self::node()[@name and @show = \"true\"]";

// Whether kShownFeaturesQuery selects an element that kAllFeaturesQuery
// selected: it has a name attribute and its show attribute reads "true". A
// show value that holds entity references is left to libxml2 (condition, run
// on the element), whose comparison then differs from the plain text's.
bool IsMarkedShown(xmlNode* element, const XPathQuery& condition, std::vector<xmlNode*>& selected)
{
    auto isNamed = [](const xmlAttr* attribute, const char* name) {
        return attribute->ns == nullptr && xmlStrEqual(attribute->name, reinterpret_cast<const xmlChar*>(name));
    };
    bool hasName = false;
    const xmlAttr* show = nullptr;
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (isNamed(attribute, "name"))
            hasName = true;
        else if (isNamed(attribute, "show"))
            show = attribute;
    }
    if (!hasName || show == nullptr || show->children == nullptr)
        return false;
    const xmlNode* value = show->children;
    if (value->next == nullptr && value->type == XML_TEXT_NODE)
        return value->content != nullptr && xmlStrEqual(value->content, reinterpret_cast<const xmlChar*>("true"));
    return condition.Select(element, selected) && !selected.empty();
}

// The record of one installfeature element, from its attributes as
// ReadAttributes gave them (the texts are moved out of values).
InstallFeature BuildFeature(const xmlNode* element, AttributeValues<kFeatureSlots>& values,
                            std::vector<const xmlNode*>& entries, bool evaluateActions)
{
    WideString id = std::move(values[kId]).value_or(WideString());
    WideString name = values[kName] && !values[kName]->empty() ? std::move(*values[kName]) : id;
    WideString description =
        values[kDescription] && !values[kDescription]->empty() ? std::move(*values[kDescription]) : name;

    InstallFeature feature(std::move(id));
    feature.name = std::move(name);
    feature.required = OrUndefined(std::move(values[kRequired]));
    feature.version = OrUndefined(std::move(values[kVersion]));
    feature.show = OrUndefined(std::move(values[kShow]));
    feature.defaultAttr = OrUndefined(std::move(values[kDefault]));
    feature.description = std::move(description);
    feature.mergeaction = OrUndefined(std::move(values[kFeatureMergeaction]));
    ReadRequirements(element, entries, feature, evaluateActions);
    return feature;
}

// The installfeature elements a query selects; false without a document or
// when the query cannot be run.
bool SelectFeatureElements(const XmlDocument& document, std::u16string_view query, std::vector<xmlNode*>& nodes)
{
    if (!document)
        return false;
    const XPathQuery featuresQuery(document, query);
    return featuresQuery.Select(nullptr, nodes);
}

} // namespace

Result<InstallFeatureMap> ReadInstallFeatures(const XmlDocument& document, std::u16string_view query,
                                              bool evaluateActions)
{
    std::vector<xmlNode*> nodes;
    if (!SelectFeatureElements(document, query, nodes))
        return Status::Failure(std::string(kFeaturesUnselectable));

    InstallFeatureMap target;
    std::vector<const xmlNode*> entries;
    AttributeValues<kFeatureSlots> values;
    for (xmlNode* node : nodes) {
        // An element without any attribute carries nothing to read.
        if (node->type != XML_ELEMENT_NODE || node->properties == nullptr)
            continue;
        ReadAttributes(node, kFeatureAttributes, values);
        const auto place = FreePlace(target, IdOf(values));
        if (!place)
            continue;
        InstallFeature feature = BuildFeature(node, values, entries, evaluateActions);
        target.emplace_hint(*place, feature.id, std::move(feature));
    }
    return target;
}

Result<KitFeatures> ReadAllAndShownInstallFeatures(const XmlDocument& document, bool evaluateActions)
{
    std::vector<xmlNode*> nodes;
    if (!SelectFeatureElements(document, kAllFeaturesQuery, nodes))
        return Status::Failure(std::string(kFeaturesUnselectable));

    KitFeatures features;
    InstallFeatureMap& all = features.all;
    InstallFeatureMap& shown = features.shown;
    const XPathQuery shownCondition(document, kShownCondition);
    std::vector<xmlNode*> selected;
    std::vector<const xmlNode*> entries;
    AttributeValues<kFeatureSlots> values;
    for (xmlNode* node : nodes) {
        if (node->type != XML_ELEMENT_NODE || node->properties == nullptr)
            continue;
        ReadAttributes(node, kFeatureAttributes, values);
        const WideString& id = IdOf(values);
        // Each map keeps its own first record per id: an element can be the
        // first of its id among all elements, among the shown ones, or both.
        const auto allPlace = FreePlace(all, id);
        const bool marked = IsMarkedShown(node, shownCondition, selected);
        const auto shownPlace = marked ? FreePlace(shown, id) : std::nullopt;
        if (!allPlace && !shownPlace)
            continue;
        InstallFeature feature = BuildFeature(node, values, entries, evaluateActions);
        if (shownPlace && allPlace)
            shown.emplace_hint(*shownPlace, feature.id, feature);
        InstallFeatureMap& target = allPlace ? all : shown;
        const auto place = allPlace ? *allPlace : *shownPlace;
        target.emplace_hint(place, feature.id, std::move(feature));
    }
    return features;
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
