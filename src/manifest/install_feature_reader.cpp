#include "manifest/install_feature_reader.h"

#include <cwctype>
#include <limits>
#include <optional>
#include <utility>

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

// Reads the requirement entries of one installfeature element into the record.
void ReadRequirements(const XmlDocument& document, xmlNode* element, InstallFeature& feature, bool evaluateActions)
{
    const auto entries = SelectNodeList(document, element, WideString(RequirementsQuery));
    const std::size_t count = entries ? entries->size() : 0;

    std::int64_t kilobytes = 0;
    bool installs = count == 0 ? evaluateActions : false;
    for (std::size_t j = 0; j < count; ++j) {
        const xmlNode* entry = (*entries)[j];
        if (entry->type != XML_ELEMENT_NODE || entry->properties == nullptr)
            continue;
        std::optional<WideString> action = ReadAttribute(entry, u"action");
        if (IsInstallAction(action))
            installs = true;
        const std::optional<WideString> downloadSize = ReadAttribute(entry, u"download-size");
        const std::optional<WideString> size = ReadAttribute(entry, u"size");
        const std::int64_t sizeValue = size ? ParseIntegerText(*size) : 0;
        // Every entry counts towards the size, also one that a same-id entry shadows.
        kilobytes = SaturatingAdd(kilobytes, sizeValue);
        feature.AddRequirement(RequiredFeature(OrUndefined(std::move(action)),
                                               OrUndefined(ReadAttribute(entry, u"deferredEnable")),
                                               downloadSize ? ParseIntegerText(*downloadSize) : 0,
                                               OrUndefined(ReadAttribute(entry, u"id")),
                                               OrUndefined(ReadAttribute(entry, u"match")),
                                               OrUndefined(ReadAttribute(entry, u"mergeaction")), sizeValue,
                                               OrUndefined(ReadAttribute(entry, u"url")),
                                               OrUndefined(ReadAttribute(entry, u"version"))));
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
    const auto nodes = SelectNodeList(document, nullptr, WideString(query));
    if (!nodes)
        return false;

    for (xmlNode* node : *nodes) {
        // An element without any attribute carries nothing to read.
        if (node->type != XML_ELEMENT_NODE || node->properties == nullptr)
            continue;
        std::optional<WideString> name = ReadAttribute(node, u"name");
        WideString id = ReadAttribute(node, u"id").value_or(WideString());
        if (!name || name->empty())
            name = id;
        std::optional<WideString> required = ReadAttribute(node, u"required");
        std::optional<WideString> version = ReadAttribute(node, u"version");
        std::optional<WideString> show = ReadAttribute(node, u"show");
        std::optional<WideString> defaultAttr = ReadAttribute(node, u"default");
        std::optional<WideString> description = ReadAttribute(node, u"description");
        if (!description || description->empty())
            description = *name;
        std::optional<WideString> mergeaction = ReadAttribute(node, u"mergeaction");

        InstallFeature feature(id);
        feature.SetName(std::move(*name));
        feature.SetRequired(OrUndefined(std::move(required)));
        feature.SetVersion(OrUndefined(std::move(version)));
        feature.SetShow(OrUndefined(std::move(show)));
        feature.SetDefault(OrUndefined(std::move(defaultAttr)));
        feature.SetDescription(std::move(*description));
        feature.SetMergeaction(OrUndefined(std::move(mergeaction)));
        ReadRequirements(document, node, feature, evaluateActions);

        target.try_emplace(std::move(id), std::move(feature));
    }
    return true;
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
