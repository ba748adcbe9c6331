#include "manifest/kit.h"

#include "manifest/install_feature_reader.h"

#include <utility>

namespace vorlane {

namespace {

NarrowString ManifestTextOf(const NarrowString& location) { return location + WideToNarrow(kManifestName); }
NarrowString ArchiveTextOf(const NarrowString& location) { return location + WideToNarrow(kArchiveName); }

constexpr std::string_view kChooseAgain = "Please choose correct directory location.";

} // namespace

NarrowString KitLocationOf(const NarrowString& chosenPath)
{
    const auto slash = chosenPath.rfind('/');
    return slash == NarrowString::npos ? chosenPath : chosenPath.substr(0, slash + 1);
}

std::string UncompressedSizeText(std::int64_t bytes)
{
    return "(" + std::to_string(bytes) + " bytes uncompressed)";
}

Kit::Kit(NarrowString location, XmlDocument document, PropertiesTrace trace)
    : m_location(std::move(location))
    , m_manifestPath(NarrowToWide(ManifestTextOf(m_location)))
    , m_zipPath(NarrowToWide(ArchiveTextOf(m_location)))
    , m_document(std::move(document))
    , m_texts(NarrowToWide(m_location), std::move(trace))
{
    ReadAllAndShownInstallFeatures(m_document, m_allFeatures, m_shownFeatures, false);

    // The fixed ids and the required installfeatures are never offered.
    m_shownFeatures.erase(WideString(kAdminInstallId));
    m_shownFeatures.erase(WideString(kDesignerInstallId));
    std::erase_if(m_shownFeatures, [](const auto& entry) { return entry.second.GetRequired() == kRequiredTrue; });
}

std::vector<ListedFeature> Kit::ListedFeatures()
{
    std::vector<ListedFeature> listed;
    listed.reserve(m_shownFeatures.size());
    for (auto& [id, feature] : m_shownFeatures)
        listed.push_back(ListedFeature{id, feature.GetDisplayName(m_texts), feature.uncompressedSize});
    return listed;
}

KitLoad LoadManifest(const NarrowString& location, PropertiesTrace trace)
{
    const NarrowString manifestText = ManifestTextOf(location);
    const NarrowString archiveText = ArchiveTextOf(location);
    const bool manifestFound = FileExists(NarrowToWide(manifestText));
    const bool archiveFound = FileExists(NarrowToWide(archiveText));

    KitLoad load;
    if (!manifestFound || !archiveFound) {
        if (!manifestFound)
            load.message += "Install Manifest file DOES NOT EXIST:\n     " + manifestText + "\n\n";
        if (!archiveFound)
            load.message += "updateSite.zip file  DOES NOT EXIST:\n     " + archiveText + "\n\n";
        load.message += kChooseAgain;
        return load;
    }

    std::string reason;
    XmlDocument document = LoadXmlDocument(NarrowToWide(manifestText), &reason);
    if (!document) {
        // Saying so beats showing an empty list for a kit that is really there.
        load.message = "Install Manifest file CANNOT BE READ:\n     " + manifestText + "\n     " + reason + "\n\n" +
                       std::string(kChooseAgain);
        return load;
    }
    load.kit = std::make_unique<Kit>(location, std::move(document), std::move(trace));
    return load;
}

} // namespace vorlane
