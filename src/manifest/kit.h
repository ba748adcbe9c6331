#pragma once

#include "l10n/text_lookup.h"
#include "manifest/install_feature.h"
#include "manifest/kit_fingerprint.h"
#include "manifest/manifest_texts.h"
#include "manifest/xml_document.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// Where a kit's manifest is, relative to the kit folder; its file name alone.
inline constexpr std::string_view kManifestName = "deploy/install.xml";
inline constexpr std::string_view kManifestFileName = kManifestName.substr(kManifestName.rfind('/') + 1);
inline constexpr std::string_view kArchiveName = "updateSite.zip";
inline constexpr std::u16string_view kAdminInstallId = u"Quillon.Admin.Install";
inline constexpr std::u16string_view kDesignerInstallId = u"Quillon.Designer.Install";
inline constexpr std::u16string_view kRequiredTrue = u"true";

// The kit folder that a chosen path stands for, with a trailing separator: a
// folder itself, else the folder of the file (which need not exist), up to
// and including its last separator; a kit's deploy folder, or a file in it,
// stands for the kit. A path that cannot be looked at (anything but nothing
// there, or a file where a folder should be) is a failure that says why.
Result<NarrowString> KitLocationOf(const NarrowString& chosenPath);

// The folder of a kit's manifest, with a trailing separator.
NarrowString ManifestFolderOf(const NarrowString& kitFolder);

// KitLocationOf a path as the user gives it (typed, an argument): made
// absolute and lexically normal first, bytes as they are.
Result<NarrowString> KitLocationOfGivenPath(const NarrowString& path);

// "(N bytes uncompressed)", as the feature list shows a size.
std::string UncompressedSizeText(std::int64_t bytes);

// One row of the feature list: what it shows and which installfeature it is.
struct ListedFeature {
    WideString id;
    WideString displayName;
    std::int64_t uncompressedSize = 0;
};

// One loaded kit: its paths, its manifest, its installfeatures and its texts.
class Kit {
public:
    // Takes the installfeatures read from the document, all and shown ones;
    // the list offers the shown ones without the fixed ids and the required
    // ones. fingerprint describes the kit as the document was read from it.
    Kit(NarrowString location, XmlDocument document, KitFingerprint fingerprint, InstallFeatureMap allFeatures,
        InstallFeatureMap shownFeatures, PropertiesTrace trace, NarrowString language);

    const NarrowString& Location() const { return m_location; }
    const NarrowString& ManifestPath() const { return m_manifestPath; }
    const NarrowString& ZipPath() const { return m_zipPath; }

    XmlDocument& Document() { return m_document; }
    const KitFingerprint& Fingerprint() const { return m_fingerprint; }
    const InstallFeatureMap& AllFeatures() const { return m_allFeatures; }
    InstallFeatureMap& ShownFeatures() { return m_shownFeatures; }
    TextLookup& Texts() { return m_texts; }

    // The installfeatures that the list offers, in id order, names resolved.
    std::vector<ListedFeature> ListedFeatures();

private:
    NarrowString m_location;
    NarrowString m_manifestPath;
    NarrowString m_zipPath;
    XmlDocument m_document;
    KitFingerprint m_fingerprint;
    InstallFeatureMap m_allFeatures;
    InstallFeatureMap m_shownFeatures;
    TextLookup m_texts;
};

// Checks that the folder holds the manifest and the archive, loads the
// manifest and reads its installfeatures. The manifest is read once: the
// document and the fingerprint come from the same bytes. A failure tells the
// user why there is no kit. The names come from the texts of language (see
// TextLookup).
Result<std::unique_ptr<Kit>> LoadManifest(const NarrowString& location, PropertiesTrace trace = {},
                                          NarrowString language = NarrowString(kDefaultLanguage));

} // namespace vorlane
