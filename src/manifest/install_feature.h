#pragma once

#include "sys/strings.h"

#include <cstdint>
#include <map>
#include <utility>

namespace vorlane {

class TextLookup;

// One requirements/feature entry of an installfeature: an update-site
// feature, with the attributes of its element (planning reads the id, the
// size counts towards the installfeature's size).
struct RequiredFeature {
    WideString id{};
    std::int64_t size = 0; // kilobytes
    WideString action{};
    WideString deferredEnable{};
    std::int64_t downloadSize = 0;
    WideString match{};
    WideString mergeaction{};
    WideString url{};
    WideString version{};
};

// Ordered by UTF-16 code units as unsigned numbers (std::u16string's order).
using RequirementMap = std::map<WideString, RequiredFeature>;

// One installfeature element of the install manifest: a plain record.
struct InstallFeature {
    explicit InstallFeature(WideString id_) : id(std::move(id_)) {}

    // Keeps the first entry for an id; a later one with the same id is dropped.
    void AddRequirement(RequiredFeature requirement);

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
