#pragma once

#include "sys/strings.h"

#include <cstdint>
#include <map>

namespace vorlane {

class TextLookup;

// One requirements/feature entry of an installfeature: an update-site feature.
class RequiredFeature {
public:
    // Arguments in alphabetical order of their attribute names.
    RequiredFeature(WideString action, WideString deferredEnable, std::int64_t downloadSize, WideString id,
                    WideString match, WideString mergeaction, std::int64_t size, WideString url, WideString version);

    WideString GetId() const { return id; }

    WideString action;
    WideString deferredEnable;
    std::int64_t downloadSize = 0;
    WideString id;
    WideString match;
    std::int64_t size = 0; // kilobytes
    WideString url;
    WideString version;
    WideString mergeaction;
};

// Ordered by UTF-16 code units as unsigned numbers (std::u16string's order).
using RequirementMap = std::map<WideString, RequiredFeature>;

// One installfeature element of the install manifest.
class InstallFeature {
public:
    explicit InstallFeature(WideString id);

    void SetName(WideString value) { name = std::move(value); }
    void SetRequired(WideString value) { required = std::move(value); }
    void SetVersion(WideString value) { version = std::move(value); }
    void SetShow(WideString value) { show = std::move(value); }
    void SetDefault(WideString value) { defaultAttr = std::move(value); }
    void SetDescription(WideString value) { description = std::move(value); }
    void SetMergeaction(WideString value) { mergeaction = std::move(value); }
    void SetUncompressedSize(std::int64_t value) { uncompressedSize = value; }
    void SetHasInstallAction(bool value) { hasInstallAction = value; }

    // Keeps the first entry for an id; a later one with the same id is dropped.
    void AddRequirement(RequiredFeature requirement);
    WideString GetRequired() const { return required; }

    // The name with a leading "%" key resolved through the kit's texts. A
    // resolved text replaces the key, so the next call needs no lookup.
    WideString GetDisplayName(TextLookup& texts);

    WideString name;
    WideString id;
    WideString required;
    std::int64_t uncompressedSize = 0; // bytes
    bool hasInstallAction = false;
    WideString version;
    WideString show;
    WideString defaultAttr;
    WideString description;
    WideString mergeaction;
    RequirementMap requirements;
};

// Keeps the first record for an id: insert with try_emplace/emplace.
using InstallFeatureMap = std::map<WideString, InstallFeature>;

} // namespace vorlane
